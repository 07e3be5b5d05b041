// The link editor's construction, its window and the members of ILinkEditor that only read
// or set its state.
#include "link_editor.h"

#include "editor_window.h"
#include "link_drops.h"
#include "linkeditor/vl_collection.h"
#include "locate_table_dialog.h"
#include "table_window.h"

#include "com/client_query.h"
#include "uilib/control/call_out.h"
#include "uilib/control/run_modal.h"
#include "uilib/font_copy.h"
#include "uilib/gdi/device.h"
#include "uilib/ole_font.h"
#include "uilib/sa_ole_font.h"
#include "uilib/widget_application.h"

#include <QListWidget>

#include <memory>

namespace linkeditor
{
using editorcommands::Stop;
using editorcommands::StopAfter;

namespace
{

const uilib::ControlClass linkEditorClass{CLSID_LinkEditor, DIID__ILinkEditorEvents, {}, SIZEL{12700, 8467}};

bool IsTrue(const VARIANT& value)
{
    return value.boolVal != VARIANT_FALSE;
}

// The standard font and the face it lends, which only a process with a widget application
// can make. The font is the editor's own: reading it runs no client's code.
HRESULT MakeDefaultFont(CComPtr<IFontDisp>& font, QFont& shown)
{
    CSAOleFont standard;
    try {
        standard.CreateDefault();
    } catch (...) {
        return E_FAIL;
    }
    if (!standard.Font())
        return E_FAIL;
    shown = standard.Handle() ? uilib::FontFromHandle(standard.Handle()) : QFont();
    return standard.Font()->QueryInterface(IFontDisp::iid, font.out());
}

} // namespace

CLinkEditor::CLinkEditor()
    : ControlBase(linkEditorClass), modelEvents_(DIID__ILinkEditorModelEvents),
      alive_(std::make_shared<CLinkEditor*>(this))
{
    ConnectModelEvents();
}

CLinkEditor::~CLinkEditor()
{
    alive_.reset();
    // A container that lets the control go without closing it leaves the window to the
    // framework, which destroys it after this object: the tables, which call back into the
    // editor, go now.
    if (window_) {
        RevokeSurfaceDrops(Surface(), surfaceDrops_);
        for (QPointer<TableWindow>& table : tables_)
            delete table.data();
        window_->Detach();
    }
}

HRESULT CLinkEditor::FinalConstruct()
{
    // A process without windows gets the editor without its font: the font is made with the
    // window, unless a client has given one by then.
    return uilib::HasWidgetApplication() ? MakeDefaultFont(font_, shownFont_) : S_OK;
}

void CLinkEditor::FinalRelease()
{
    // The model must not call an editor that is gone.
    DisconnectModel();
    model_.Release();
}

void* CLinkEditor::FindInterface(REFIID iid)
{
    if (void* own =
            com::FindIn<CLinkEditor, ILinkEditor, com::Via<IDispatch, ILinkEditor>, IPersistPropertyBag>(this,
                                                                                                         iid))
        return own;
    return FindControlInterface(iid);
}

// --- The window --------------------------------------------------------------------------

QWidget* CLinkEditor::CreateControlWindow(QWidget* parent)
{
    if (!font_)
        MakeDefaultFont(font_, shownFont_);
    window_ = new EditorWindow(*this, parent);
    return window_;
}

void CLinkEditor::OnWindowCreated()
{
    OnSurfaceResized();
    RegisterSurfaceDrops(*this, Surface(), surfaceDrops_);
    if (model_) {
        if (!modelEvents_.Connected())
            modelEvents_.Advise(model_.get());
        OnDataChanged();
    }
}

void CLinkEditor::OnWindowDestroying()
{
    // Without its window the editor cannot follow the model: it listens again, and reloads,
    // when a new window is made.
    DisconnectModel();
    RevokeSurfaceDrops(Surface(), surfaceDrops_);
    selected_ = nullptr;
    links_.clear();
    tables_.clear();
    lookup_.Forget();
    if (window_)
        window_->Detach();
    window_ = nullptr;
}

// --- Events ------------------------------------------------------------------------------

void CLinkEditor::RaiseSelectionChange()
{
    FireEvent(kOnSelectionChange);
}

void CLinkEditor::RaiseDoubleClick(LONG context)
{
    VARIANT argument;
    argument.vt = VT_I4;
    argument.lVal = context;
    FireEvent(kOnDoubleClick, std::span<VARIANT>(&argument, 1));
}

void CLinkEditor::RaiseContextMenu(QPoint screen, LONG context)
{
    VARIANT arguments[3];
    const LONG values[3] = {LONG(screen.x()), LONG(screen.y()), context};
    for (int i = 0; i < 3; ++i) {
        arguments[i].vt = VT_I4;
        arguments[i].lVal = values[i];
    }
    FireEvent(kOnContextMenu, std::span<VARIANT>(arguments, 3));
}

// --- Font ----------------------------------------------------------------------------------

HRESULT CLinkEditor::SetFont(IFontDisp* font, bool clone)
{
    if (!FireOnRequestEdit(DISPID_FONT))
        return S_FALSE;
    CComPtr<IFontDisp> stored = font;
    if (clone) {
        // The client's font copies itself: its code runs.
        const uilib::CallOut call = CallOutOfControl();
        if (const HRESULT hr = CopyFontDisp(font, &stored); FAILED(hr))
            return hr;
    }
    HoldFont(stored);
    SetDirty(true);
    ApplyFontToTables();
    FireOnChanged(DISPID_FONT);
    FireViewChange();
    return S_OK;
}

void CLinkEditor::HoldFont(CComPtr<IFontDisp> font)
{
    const uilib::CallOut call = CallOutOfControl();
    const QFont shown = FontOfDisp(call, font.get());
    std::swap(font_, font);
    shownFont_ = shown;
    // The font put before goes inside the guard: its last release may run the client's code.
    font.Release();
}

void CLinkEditor::ApplyFontToTables()
{
    const QFont font = EditorFont();
    for (const QPointer<TableWindow>& table : tables_)
        if (table) {
            table->setFont(font);
            table->update();
        }
}

HRESULT CLinkEditor::putref_Font(IFontDisp* font)
{
    return SetFont(font, false);
}
HRESULT CLinkEditor::put_Font(IFontDisp* font)
{
    return SetFont(font, true);
}

HRESULT CLinkEditor::get_Font(IFontDisp** font)
{
    return font_.CopyTo(font);
}

// --- Texts, selection and options ------------------------------------------------------------

HRESULT CLinkEditor::get_NoModelMsg(BSTR* text)
{
    return text ? (*text = noModelMsg_.Copy(), S_OK) : E_POINTER;
}
HRESULT CLinkEditor::get_NoTableMsg(BSTR* text)
{
    return text ? (*text = noTableMsg_.Copy(), S_OK) : E_POINTER;
}

HRESULT CLinkEditor::put_NoModelMsg(BSTR text)
{
    noModelMsg_ = CComBSTR(std::u16string_view(text ? text : u"", SysStringLen(text)));
    RedrawSurface();
    return S_OK;
}

HRESULT CLinkEditor::put_NoTableMsg(BSTR text)
{
    noTableMsg_ = CComBSTR(std::u16string_view(text ? text : u"", SysStringLen(text)));
    RedrawSurface();
    return S_OK;
}

HRESULT CLinkEditor::get_SelectedTable(IVLTable** table)
{
    if (!table)
        return E_POINTER;
    *table = nullptr;
    if (TableWindow* active = ActiveTable(); active && active->Table()) {
        *table = active->Table();
        (*table)->AddRef();
    }
    return S_OK;
}

HRESULT CLinkEditor::get_SelectedFields(IVLCollection** fields)
{
    if (!fields)
        return E_POINTER;
    *fields = nullptr;
    TableWindow* active = ActiveTable();
    const std::vector<int> rows = active ? active->SelectedRows() : std::vector<int>();
    if (rows.empty())
        return S_OK;
    CComPtr<IVLCollection> collection;
    if (FAILED(MakeFieldCollection(&collection)) || !collection)
        return E_OUTOFMEMORY;
    // The fields are the model's: a client that drops the model or ends the window in an
    // answer stops the read, and gets no part of the selection but the answer that says so.
    const auto model = CallOutToModel();
    const QPointer<TableWindow> window = active;
    for (int row : rows) {
        if (!window || !StillReading(model))
            break;
        if (CComPtr<IVLField> field = window->FieldAt(model, row))
            collection->Add(field.get());
    }
    if (const Stop why = StopAfter(model); why != Stop::None)
        return editorcommands::Answer(linkEditorControl, u"SelectedFields", why);
    *fields = collection.Detach();
    return S_OK;
}

HRESULT CLinkEditor::get_SelectedLink(IUnknown** link)
{
    if (!link)
        return E_POINTER;
    *link = nullptr;
    if (selected_ && selected_->link) {
        *link = selected_->link.get();
        (*link)->AddRef();
    }
    return S_OK;
}

HRESULT CLinkEditor::RefreshNames()
{
    // Each window reads its table's name and fields again: the client may replace the model
    // or let the editor go in an answer, and the windows after it are then not read.
    const auto model = CallOutToModel();
    const std::vector<QPointer<TableWindow>> tables = tables_;
    for (const QPointer<TableWindow>& table : tables)
        if (table && StillReading(model))
            table->Refresh(model);
    RedrawSurface();
    return editorcommands::Answer(linkEditorControl, u"RefreshNames", StopAfter(model));
}

HRESULT CLinkEditor::get_SortFields(VARIANT_BOOL* sort)
{
    return sort ? (*sort = sortFields_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

HRESULT CLinkEditor::put_SortFields(VARIANT_BOOL sort)
{
    sortFields_ = sort != VARIANT_FALSE;
    return S_OK;
}

HRESULT CLinkEditor::get_Renderer(IUnknown** renderer)
{
    if (!renderer)
        return E_POINTER;
    *renderer = nullptr;
    // The renderer answers with its code.
    const uilib::CallOut call = CallOutOfControl();
    if (const CComPtr<IVLImageListRenderer> held = renderer_)
        com::QueryClient(held.get(), IUnknown::iid, reinterpret_cast<void**>(renderer));
    return S_OK;
}

HRESULT CLinkEditor::put_Renderer(IUnknown* renderer)
{
    const uilib::CallOut call = CallOutOfControl();
    CComPtr<IVLImageListRenderer> held;
    if (renderer)
        if (const HRESULT hr = com::QueryClient(renderer, held); FAILED(hr))
            return hr;
    // The renderer put before goes inside the guard: its last release may run the client's code.
    std::swap(renderer_, held);
    held.Release();
    return S_OK;
}

HRESULT CLinkEditor::ShowViewOption(VLLinkViewOption option)
{
    QWidget* surface = Surface();
    if (surface)
        surface->setUpdatesEnabled(false);
    if (option != viewOption_) {
        viewOption_ = option;
        for (const QPointer<TableWindow>& table : tables_) {
            if (!table)
                continue;
            if (option == vlViewOption_Minimized) {
                table->RememberFullSize();
                table->Minimize();
            } else if (option == vlViewOption_Maximized) {
                table->Restore();
            }
        }
    }
    if (surface) {
        surface->setUpdatesEnabled(true);
        surface->update();
    }
    return S_OK;
}

HRESULT CLinkEditor::put_Icon(LONG icon)
{
    icon_ = icon;
    return S_OK;
}

// --- Removing by argument ----------------------------------------------------------------------

bool CLinkEditor::ResolveTable(const LinkModelCallOut& model, const VARIANT& argument,
                               TableWindow*& window) const
{
    window = nullptr;
    if (argument.vt == VT_BOOL) {
        window = IsTrue(argument) ? ActiveTable() : nullptr;
        return true;
    }
    if (argument.vt == VT_BSTR) {
        window = FindTableById(model, argument.bstrVal);
        return true;
    }
    return false;
}

LinkRecord* CLinkEditor::ResolveLink(const LinkModelCallOut& model, const VARIANT& argument) const
{
    if (argument.vt == VT_BOOL)
        return IsTrue(argument) ? selected_ : nullptr;
    if ((argument.vt != VT_UNKNOWN && argument.vt != VT_DISPATCH) || !argument.punkVal)
        return nullptr;
    return FindRecordOfLink(model, argument.punkVal);
}

// A removal refused or failed is S_FALSE; one the client stopped inside a call out (the ids'
// reads, the model's verdict or its message box) says so.
HRESULT CLinkEditor::RemoveTable(VARIANT table, VARIANT_BOOL silent)
{
    TableWindow* window = nullptr;
    const auto model = CallOutToModel();
    if (!ResolveTable(model, table, window))
        return E_INVALIDARG;
    Stop why = StopAfter(model);
    const bool removed =
        why == Stop::None && window && RequestRemoveTable(window, silent != VARIANT_FALSE, &why);
    return editorcommands::Answer(linkEditorControl, u"RemoveTable", why, removed ? S_OK : S_FALSE);
}

HRESULT CLinkEditor::RemoveLink(VARIANT link, VARIANT_BOOL silent)
{
    const auto model = CallOutToModel();
    LinkRecord* record = ResolveLink(model, link);
    Stop why = StopAfter(model);
    const bool removed =
        why == Stop::None && record && RequestRemoveLink(record, silent != VARIANT_FALSE, &why);
    return editorcommands::Answer(linkEditorControl, u"RemoveLink", why, removed ? S_OK : S_FALSE);
}

HRESULT CLinkEditor::PromptLocateTable()
{
    // The client may release the control, or close its form, while the dialog is up: the
    // dialog then ends with the window, and the prompt says so.
    const uilib::CallOut call = CallOutOfControl();
    uilib::RunModal(Surface(), std::make_unique<LocateTableDialog>(*this, Surface()),
                    [](LocateTableDialog& dialog) { return dialog.exec(); });
    return editorcommands::Answer(linkEditorControl, u"PromptLocateTable", StopAfter(call));
}

} // namespace linkeditor
