// The link editor and its model: attaching a model and following its events, and every
// change the user asks for put to the model first.
#include "link_editor.h"

#include "editor_texts.h"
#include "remove_table_undo.h"
#include "table_window.h"

#include "linkeditor/diagram/link_cycle.h"

#include "com/client_query.h"
#include "forms/dialogs.h"
#include "uilib/control/run_modal.h"
#include "uilib/processing_cursor.h"

#include <QPointer>
#include <QString>

#include <algorithm>
#include <memory>

namespace linkeditor
{
using editorcommands::Stop;
using editorcommands::StopAfter;

namespace
{

QString ToQString(BSTR text)
{
    return text ? QString::fromUtf16(text, SysStringLen(text)) : QString();
}

template <class I> CComPtr<I> ObjectArgument(DISPPARAMS& params, UINT index)
{
    VARIANT& value = com::EventArgument(params, index);
    IUnknown* object = nullptr;
    if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH)
        object = value.punkVal;
    else if (value.vt == (VT_UNKNOWN | VT_BYREF) || value.vt == (VT_DISPATCH | VT_BYREF))
        object = value.ppunkVal ? *value.ppunkVal : nullptr;
    CComPtr<I> result;
    if (object)
        com::QueryClient(object, result);
    return result;
}

BSTR TextArgument(DISPPARAMS& params, UINT index)
{
    VARIANT& value = com::EventArgument(params, index);
    if (value.vt == VT_BSTR)
        return value.bstrVal;
    if (value.vt == (VT_BSTR | VT_BYREF) && value.pbstrVal)
        return *value.pbstrVal;
    return nullptr;
}

// Calls `use` with each item of the collection in order (a null collection has none); the
// first failure to read ends the walk and is returned. The walk stops, too, as soon as
// `goOn` says the read may not go on (the client replaced the model in an answer).
template <class GoOn, class Use>
HRESULT ForEachItem(const LinkModelCallOut&, IVLCollection* collection, GoOn goOn, Use use)
{
    const CComPtr<IVLCollection> items = collection;
    LONG count = 0;
    HRESULT hr = items && goOn() ? items->get_Count(&count) : S_OK;
    for (LONG i = 0; SUCCEEDED(hr) && i < count && goOn(); ++i) {
        CComPtr<IUnknown> item;
        hr = items->get_Item(i, &item);
        if (SUCCEEDED(hr) && goOn())
            use(item.get());
    }
    return hr;
}

} // namespace

void CLinkEditor::ConnectModelEvents()
{
    modelEvents_.On(kOnDataChanged, [this](DISPPARAMS&) { return OnDataChanged(); });
    modelEvents_.On(kOnAddTable,
                    [this](DISPPARAMS& p) { return OnAddTable(ObjectArgument<IVLTable>(p, 0)); });
    modelEvents_.On(kOnRemoveTable,
                    [this](DISPPARAMS& p) { return OnRemoveTable(ObjectArgument<IVLTable>(p, 0)); });
    modelEvents_.On(kOnAddLink, [this](DISPPARAMS& p) { return OnAddLink(ObjectArgument<IUnknown>(p, 0)); });
    modelEvents_.On(kOnRemoveLink,
                    [this](DISPPARAMS& p) { return OnRemoveLink(ObjectArgument<IUnknown>(p, 0)); });
    modelEvents_.On(kOnModifyLinksBetweenTables, [this](DISPPARAMS& p) {
        return OnModifyLinksBetweenTables(TextArgument(p, 0), TextArgument(p, 1),
                                          ObjectArgument<IVLCollection>(p, 2));
    });
}

// --- Attaching a model ----------------------------------------------------------------------

HRESULT CLinkEditor::get_Model(IUnknown** model)
{
    if (!model)
        return E_POINTER;
    *model = nullptr;
    // The model answers with its code.
    const uilib::CallOut call = CallOutOfControl();
    if (model_)
        com::QueryClient(model_.get(), IUnknown::iid, reinterpret_cast<void**>(model));
    return S_OK;
}

HRESULT CLinkEditor::put_Model(IUnknown* model)
{
    if (!model) {
        DisconnectModel();
        model_.Release();
        // The tables shown stay, but not a diagram half read from the model let go: a read
        // under way stops there, and what it made of that model goes with it.
        if (readingDiagram_ > 0)
            DropAllTables();
        RedrawSurface();
        return S_OK;
    }
    // The client answers with its code (the interface, the advice of its events, the reads of
    // the diagram): a model it put meanwhile, or the window it ended, stops this put, which
    // says so; what the client's own put left holds. A model that fails a read is still held.
    const auto stopped = [](Stop why) { return editorcommands::Answer(linkEditorControl, u"Model", why); };
    CComPtr<ILinkEditorModel> next;
    {
        const auto call = CallOutToModel();
        if (const HRESULT hr = com::QueryClient(model, next); FAILED(hr))
            return hr;
        if (const Stop why = StopAfter(call); why != Stop::None)
            return stopped(why);
    }
    DisconnectModel();
    model_.Put(next);
    if (Surface()) {
        const auto call = CallOutToModel();
        modelEvents_.Advise(model_.get());
        if (const Stop why = StopAfter(call); why != Stop::None)
            return stopped(why);
    }
    Stop why = Stop::None;
    ReadDiagram(why);
    return stopped(why);
}

void CLinkEditor::DisconnectModel()
{
    if (modelEvents_.Connected())
        modelEvents_.Unadvise();
}

// --- The model's events -----------------------------------------------------------------------

HRESULT CLinkEditor::OnDataChanged()
{
    Stop why = Stop::None;
    return ReadDiagram(why);
}

HRESULT CLinkEditor::ReadDiagram(Stop& why)
{
    TableWindow* shown = nullptr;
    HRESULT hr = S_OK;
    {
        const DiagramRead reading(readingDiagram_);
        SurfaceHidden hidden(Surface());
        DropAllTables();
        ResetSurface();
        // The client may put a model (another, the same one again, or none) inside what this
        // raises or any read: its put_Model then shows what it left, and this read stops.
        if (const auto model = CallOutToModel()) {
            CComPtr<IVLCollection> tables;
            hr = model->get_Tables(&tables);
            // The last table read ends up active, as if each had been added in turn;
            // activating each on the way would visit every table before it.
            TableWindow* last = nullptr;
            if (SUCCEEDED(hr))
                hr = ForEachItem(
                    model, tables.get(), [&] { return StillReading(model); },
                    [&](IUnknown* item) {
                        CComPtr<IVLTable> table;
                        if (item && SUCCEEDED(com::QueryClient(item, table)))
                            if (TableWindow* window = AddTableWindow(model, table.get(), nullptr, false))
                                last = window;
                    });
            if (last && StillReading(model))
                ActivateTable(last);
            if ((why = StopAfter(model)) != Stop::None)
                return S_OK;
            CComPtr<IVLCollection> links;
            if (SUCCEEDED(hr))
                hr = model->get_Links(&links);
            if ((why = StopAfter(model)) != Stop::None)
                return S_OK;
            if (SUCCEEDED(hr))
                hr = ForEachItem(
                    model, links.get(), [&] { return StillReading(model); },
                    [&](IUnknown* item) { AddLinkRecord(model, item, false); });
            if ((why = StopAfter(model)) != Stop::None)
                return S_OK;
        }
        if (SUCCEEDED(hr) && !tables_.empty() && Surface()) {
            uilib::CSAWaitCursor wait;
            const auto model = CallOutToModel();
            shown = ArrangeTables(model, why);
        }
    }
    if (shown)
        ActivateTable(shown);
    RedrawSurface();
    return hr;
}

HRESULT CLinkEditor::OnAddTable(IVLTable* table)
{
    if (!table)
        return E_POINTER;
    QRect place = pending_;
    pending_ = QRect();
    const DiagramRead reading(readingDiagram_);
    // The client may put a model (none, another, or the same one again, which shows it
    // whole), or let the editor go, inside the table's reads: the guard keeps the editor, and
    // the window is not made over what it left.
    const auto model = CallOutToModel();
    if (!model)
        return S_OK;
    if (QPointer<TableWindow> window = AddTableWindow(model, table, place.height() != 0 ? &place : nullptr)) {
        ScrollIntoView(window);
        if (window && StillReading(model))
            ActivateTable(window);
    }
    return S_OK;
}

HRESULT CLinkEditor::OnRemoveTable(IVLTable* table)
{
    if (!table)
        return E_POINTER;
    // The undo offered reads the table: the window goes only from the diagram it was in.
    const auto model = CallOutToModel();
    QPointer<TableWindow> window = FindTableByTable(model, table);
    if (!window)
        return S_OK;
    CComPtr<IUnknown> manager;
    if (SUCCEEDED(get_UndoManager(&manager)) && manager && window)
        OfferRemoveTableUndo(model, *this, manager.get(), table, ContentRect(window));
    if (window && StillReading(model))
        RemoveTableWindow(window);
    return S_OK;
}

HRESULT CLinkEditor::OnAddLink(IUnknown* link)
{
    if (!link)
        return E_POINTER;
    const auto model = CallOutToModel();
    AddLinkRecord(model, link, true);
    return S_OK;
}

HRESULT CLinkEditor::OnRemoveLink(IUnknown* link)
{
    if (!link)
        return E_POINTER;
    // The link's ends are read from it.
    const auto model = CallOutToModel();
    if (LinkRecord* record = FindRecordOfLink(model, link); record && StillReading(model))
        RemoveLinkRecord(record);
    return S_OK;
}

void CLinkEditor::RemoveLinkRecordsBetween(TableWindow* a, TableWindow* b)
{
    const auto between = [&](const std::unique_ptr<LinkRecord>& record) {
        return (record->source == a && record->target == b) || (record->source == b && record->target == a);
    };
    // The selection goes first: its event may change the links (a client's command), and
    // the removal then runs over those left.
    if (selected_ && std::any_of(links_.begin(), links_.end(), [&](const auto& record) {
            return record.get() == selected_ && between(record);
        }))
        SelectLink(nullptr);
    std::erase_if(links_, [&](const std::unique_ptr<LinkRecord>& record) {
        if (!between(record))
            return false;
        if (record.get() == selected_)
            selected_ = nullptr; // selected again meanwhile
        return true;
    });
}

HRESULT CLinkEditor::OnModifyLinksBetweenTables(BSTR source, BSTR target, IVLCollection* links)
{
    if (!links)
        return E_POINTER;
    const auto model = CallOutToModel();
    TableWindow* from = FindTableById(model, source);
    TableWindow* to = StillReading(model) ? FindTableById(model, target) : nullptr;
    if (!StillReading(model))
        return S_OK;
    RemoveLinkRecordsBetween(from, to);
    const HRESULT hr = ForEachItem(
        model, links, [&] { return StillReading(model); },
        [&](IUnknown* item) { AddLinkRecord(model, item, false); });
    RedrawSurface();
    return hr;
}

// --- Operations with the model's consent ----------------------------------------------------------

bool CLinkEditor::Report(HRESULT verdict, BSTR message, bool silent) const
{
    const bool shown = !silent && message && SysStringLen(message) > 0;
    if (shown) {
        const int style = verdict == S_OK ? forms::msg::OkOnly : forms::msg::Exclamation;
        // A window the client ended while the message was up takes the operation with it.
        if (!uilib::RunMessageBox(Surface(), ToQString(message), style,
                                  ToQString(EditorText(IDS_EDITOR_CAPTION))))
            return false;
    }
    return verdict == S_OK;
}

bool CLinkEditor::ModelCheck(bool silent) const
{
    if (model_)
        return true;
    Report(E_FAIL, EditorText(IDS_MODEL_NOT_INSTALLED), silent);
    return false;
}

bool CLinkEditor::RequestAddTable(IDataObject* data, const QRect* rect, bool silent)
{
    if (!ModelCheck(silent))
        return false;
    pending_ = rect ? *rect : QRect();
    const auto model = CallOutToModel();
    const HRESULT hr = model->AddTableObject(data);
    pending_ = QRect();
    return SUCCEEDED(hr);
}

bool CLinkEditor::RequestRemoveTable(TableWindow* window, bool silent, Stop* stopped)
{
    if (!window || !ModelCheck(silent))
        return false;
    const auto model = CallOutToModel();
    CComPtr<IVLTable> table = window->Table();
    CComBSTR message;
    const HRESULT verdict = model->QueryRemoveTable(table.get(), &message);
    // The verdict's answer and its message box run the client's code: a model it replaced
    // or a window it ended is not asked to go on.
    if (!StillReading(model) || !Report(verdict, message, silent) || !StillReading(model)) {
        if (stopped)
            *stopped = StopAfter(model);
        return false;
    }
    if (FAILED(model->RemoveTable(table.get())))
        return false;
    if (QWidget* surface = Surface())
        surface->setFocus(Qt::OtherFocusReason);
    return true;
}

// Whether a link from `from` to `to` (two fields, or two tables) would close a cycle of
// tables; `known` is false when they are neither.
bool CLinkEditor::WouldCloseCycle(const LinkModelCallOut& model, IUnknown* from, IUnknown* to,
                                  bool& known) const
{
    TableWindow* source = nullptr;
    TableWindow* target = nullptr;
    CComPtr<IVLField> fromField, toField;
    CComPtr<IVLTable> fromTable, toTable;
    if (from && to && SUCCEEDED(com::QueryClient(from, fromField)) &&
        SUCCEEDED(com::QueryClient(to, toField))) {
        source = FindTableByField(model, fromField.get());
        target = FindTableByField(model, toField.get());
    } else if (from && to && SUCCEEDED(com::QueryClient(from, fromTable)) &&
               SUCCEEDED(com::QueryClient(to, toTable))) {
        source = FindTableByTable(model, fromTable.get());
        target = FindTableByTable(model, toTable.get());
    }
    known = source && target && StillReading(model);
    if (!known)
        return false;
    return linkdiagram::WouldCloseCycle(LinkEnds(), IndexOfTable(source), IndexOfTable(target));
}

bool CLinkEditor::RequestAddLink(IUnknown* from, IUnknown* to, bool silent)
{
    if (!ModelCheck(silent))
        return false;
    const auto model = CallOutToModel();
    LONG options = 0;
    if (SUCCEEDED(model->get_Options(&options)) && (options & kModelOptionNoCycles)) {
        bool known = false;
        const bool cycle = WouldCloseCycle(model, from, to, known);
        if (!known)
            return false;
        if (cycle) {
            Report(E_FAIL, EditorText(IDS_LINK_CYCLE), silent);
            return false;
        }
    }
    CComBSTR message;
    const HRESULT verdict = model->QueryAddLink(from, to, &message);
    if (!StillReading(model) || !Report(verdict, message, silent) || !StillReading(model))
        return false;
    return SUCCEEDED(model->AddLink(from, to));
}

bool CLinkEditor::RequestRemoveLink(LinkRecord* record, bool silent, Stop* stopped)
{
    if (!record || !ModelCheck(silent))
        return false;
    const auto model = CallOutToModel();
    CComPtr<IUnknown> link = record->link;
    CComBSTR message;
    const HRESULT verdict = model->QueryRemoveLink(link.get(), &message);
    if (!StillReading(model) || !Report(verdict, message, silent) || !StillReading(model)) {
        if (stopped)
            *stopped = StopAfter(model);
        return false;
    }
    return SUCCEEDED(model->RemoveLink(link.get()));
}

} // namespace linkeditor
