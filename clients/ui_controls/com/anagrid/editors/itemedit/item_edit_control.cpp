// The item editor's construction, its window, the model binding and the members of IItemEdit
// that read or change the selection.
#include "itemedit/item_edit_control.h"

#include "itemedit/item_edit_queue.h"
#include "itemedit/item_edit_window.h"
#include "itemedit/token_mapping.h"

#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/sabstr.h"

#include "uilib/control/run_modal.h"
#include "uilib/control/window_handle.h"
#include "uilib/dragdrop/drop_registry.h"
#include "uilib/gdi/device.h"
#include "uilib/ole_font.h"
#include "uilib/sa_ole_font.h"

#include "com/client_query.h"
#include "com/error_info.h"
#include "com/variant.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <atomic>

using editorcommands::Stop;
using editorcommands::StopAfter;
using itemedit::TokenTextEdit;

namespace
{
constexpr CLSID fontPage = com::Guid("{7EBDAAE0-8120-11CF-899F-00AA00688B10}");
constexpr uilib::PersistedProperty persisted[] = {
    {u"BorderVisible", DISPID_BORDERVISIBLE, VT_BOOL},
    {u"Caption", DISPID_CAPTION, VT_BSTR},
    {u"Enabled", DISPID_ENABLED, VT_BOOL},
    {u"Font", DISPID_FONT, VT_DISPATCH, &fontPage},
    {u"TabStop", DISPID_TABSTOP, VT_BOOL},
    {u"Text", DISPID_TEXT, VT_BSTR},
};
// The declared event interface has no members: the control offers no point for it, only the
// property notifications.
const uilib::ControlClass itemEditClass{CLSID_ItemEdit, GUID_NULL, persisted, SIZEL{5080, 794}};

// The system colours as OLE_COLOR values.
constexpr LONG windowColor = LONG(0x80000005);
constexpr LONG windowTextColor = LONG(0x80000008);

// Each editor its own number, never 0 (a block from no editor).
LONG NextIdentity()
{
    static std::atomic<LONG> last{0};
    return ++last;
}

LONG LongArgument(DISPPARAMS& params, UINT index)
{
    CComVariant value;
    if (FAILED(VariantChangeType(&value, &com::EventArgument(params, index), 0, VT_I4)))
        return -1;
    return value.lVal;
}

// The item is the model's: it is asked only inside a call out, which the caller hands in.
std::u16string NameOf(const uilib::CallOut&, IEditItem* item)
{
    CComBSTR name;
    if (item)
        item->GetName(&name);
    return std::u16string(name.view());
}
} // namespace

CItemEdit::CItemEdit()
    : ControlBase(itemEditClass), id_(NextIdentity()), modelEvents_(DIID__IItemEditModelEvents),
      backColor_(windowColor), foreColor_(windowTextColor)
{
    modelEvents_.On(DISPID_OnItemsChanged, [this](DISPPARAMS& p) {
        const LONG index = LongArgument(p, 0), count = LongArgument(p, 1);
        const auto model = CallOutToModel();
        if (!model)
            return S_OK;
        if (index < 0 || count == 0)
            return RequestReload(-1, 0), S_OK;
        TokenTextEdit* field = Field();
        if (!field)
            return S_OK;
        // The changed items are renamed in place; the text is not rebuilt.
        const int tokens = int(field->TokenPositions().size());
        for (LONG i = index; i < index + count && i < tokens; ++i) {
            CComPtr<IEditItem> item;
            // Dropped or replaced by its owner meanwhile: its put_Model reloads the text.
            if (FAILED(model->GetItem(id_, i, &item)) || !item || !model.Current() || Field() != field)
                break;
            field->RenameToken(i, QString::fromStdU16String(NameOf(model.Guard(), item.get())));
        }
        return S_OK;
    });
    modelEvents_.On(DISPID_OnItemsAdded, [this](DISPPARAMS& p) {
        if (model_)
            RequestReload(LongArgument(p, 0), LongArgument(p, 1));
        return S_OK;
    });
    modelEvents_.On(DISPID_OnItemsRemoved, [this](DISPPARAMS& p) {
        if (model_)
            RequestReload(LongArgument(p, 0), 0);
        return S_OK;
    });
    modelEvents_.On(DISPID_OnItemsMoved, [this](DISPPARAMS& p) {
        if (model_)
            RequestReload(LongArgument(p, 2), LongArgument(p, 1));
        return S_OK;
    });
}

CItemEdit::~CItemEdit()
{
    if (window_)
        window_->Detach();
}

void CItemEdit::FinalRelease()
{
    DetachModel();
}

void* CItemEdit::FindInterface(REFIID iid)
{
    if (void* own =
            com::FindIn<CItemEdit, IItemEdit, com::Via<IDispatch, IItemEdit>, ISupportErrorInfo>(this, iid))
        return own;
    return FindControlInterface(iid);
}

// --- The window ----------------------------------------------------------------------------

TokenTextEdit* CItemEdit::Field() const
{
    return window_ ? window_->Field() : nullptr;
}

QWidget* CItemEdit::CreateControlWindow(QWidget* parent)
{
    window_ = new itemedit::ItemEditWindow(*this, parent);
    return window_;
}

HRESULT MakeItemEditDropTarget(itemedit::ItemEditWindow& window, IDropTarget** target);

void CItemEdit::OnWindowCreated()
{
    // Without a font of the host's the editor takes the system's default one.
    if (!font_) {
        CSAOleFont standard;
        try {
            standard.CreateDefault();
        } catch (...) {
        }
        if (standard.Font())
            standard.Font()->QueryInterface(IFontDisp::iid, font_.out());
    }
    ApplyFont();
    const HWND field = uilib::HandleOfWindow(Field());
    if (SUCCEEDED(MakeItemEditDropTarget(*window_, &dropTarget_)) &&
        FAILED(uilib::RegisterDragDrop(field, dropTarget_.get())))
        dropTarget_.Release();
    // A model attached before the window is shown as the window opens.
    if (model_)
        RequestReload(-1, 0);
}

void CItemEdit::OnWindowDestroying()
{
    if (dropTarget_) {
        uilib::RevokeDragDrop(uilib::HandleOfWindow(Field()));
        dropTarget_.Release();
    }
    DetachModel();
    if (window_)
        window_->Detach();
    window_ = nullptr;
}

void CItemEdit::ApplyFont()
{
    TokenTextEdit* field = Field();
    if (!field)
        return;
    // The font may be the client's: its code runs.
    const uilib::CallOut call = CallOutOfControl();
    const CComPtr<IFontDisp> font = font_;
    if (!font)
        return;
    const QFont shown = FontOfDisp(call, font.get());
    if (TokenTextEdit* still = Field(); still && !call.WindowEnded())
        still->SetTextFont(shown);
}

// --- The model -------------------------------------------------------------------------------

void CItemEdit::DetachModel()
{
    // Deletions still waiting were of the tokens of the model let go: none reaches another.
    while (window_ && uilib::TakePostedMessage(window_, itemedit::removeItemsMessage))
        ;
    modelEvents_.Unadvise();
    model_.Release();
    if (TokenTextEdit* field = Field()) {
        field->SetUpdating(true);
        field->clear();
        field->SetUpdating(false);
    }
}

HRESULT CItemEdit::get_Model(IUnknown** model)
{
    return model_.CopyTo(model);
}

// The client answers with its code (the interface, the separator, the advice of its events):
// a model it put meanwhile (the same one too), or the window it ended, stops this put, which
// says so; what the client's own put left holds.
HRESULT CItemEdit::put_Model(IUnknown* model)
{
    const auto stopped = [](Stop why) {
        return editorcommands::Answer(itemedit::itemEditControl, u"Model", why);
    };
    CComPtr<IItemEditModel> attached;
    if (model) {
        const auto call = CallOutToModel();
        if (const HRESULT hr = com::QueryClient(model, attached); FAILED(hr))
            return hr;
        if (const Stop why = StopAfter(call); why != Stop::None)
            return stopped(why);
    }
    DetachModel();
    if (attached) {
        model_.Put(attached);
        CComBSTR separator;
        const auto model = CallOutToModel();
        const HRESULT got = model->GetSeparator(id_, &separator);
        if (const Stop why = StopAfter(model); why != Stop::None)
            return stopped(why);
        separator_ = SUCCEEDED(got) ? std::u16string(separator.view()) : u"";
        separatorText_ = separator_ + u" ";
        // A model without events is still shown; it only cannot tell of its changes.
        modelEvents_.Advise(model_.get());
        if (const Stop why = StopAfter(model); why != Stop::None)
            return stopped(why);
    }
    return RequestReload(-1, 0);
}

HRESULT CItemEdit::RequestReload(int first, int count)
{
    // Without a window the text is built when the window opens.
    return window_ ? itemedit::RequestReload(window_, first, count) : S_OK;
}

void CItemEdit::Reload(int first, int count)
{
    const QPointer<TokenTextEdit> field = Field();
    if (!field)
        return;
    const uint64_t reload = ++reloads_;
    {
        TokenTextEdit::Frozen frozen(*field);
        field->SetUpdating(true);
        field->clear();
        // The owner may put a model (the same one too) inside any answer; its put_Model
        // asks for a reload of its own, and this one stops. So it does when the owner ended
        // the window (the field went, or is another's) or ran the event loop through a newer
        // reload: what that left stands.
        if (const auto model = CallOutToModel()) {
            const auto goOn = [&] {
                return model.Current() && field && Field() == field && reloads_ == reload;
            };
            LONG items = 0;
            if (FAILED(model->GetItemCount(id_, &items)))
                items = 0;
            QStringList names;
            for (LONG index = 0; index < items && goOn(); ++index) {
                CComPtr<IEditItem> item;
                if (SUCCEEDED(model->GetItem(id_, index, &item)) && item)
                    names.push_back(QString::fromStdU16String(NameOf(model.Guard(), item.get())));
            }
            if (!goOn())
                return;
            field->InsertTokens(names, QString::fromStdU16String(separatorText_));
        }
        field->SetUpdating(false);
    }
    if (field->hasFocus())
        SetSel(first, count);
    else
        SetSel(first + count, 0);
}

void CItemEdit::TokenDeleted(int index)
{
    if (window_)
        itemedit::PostRemoval(window_, index);
}

bool CItemEdit::RemoveFromModel(int index, int count)
{
    const auto model = CallOutToModel();
    if (!model)
        return true;
    HRESULT hr = S_OK;
    {
        TokenTextEdit::Frozen frozen(*Field());
        hr = model->RemoveItems(id_, index, count);
    }
    if (FAILED(hr)) {
        if (!ShowModelError(hr))
            return false;
        // The text lost tokens the model keeps: show the model's items again.
        RequestReload(-1, 0);
    }
    return true;
}

void CItemEdit::FlushRemovals()
{
    while (window_) {
        const auto waiting = uilib::TakePostedMessage(window_, itemedit::removeItemsMessage);
        if (!waiting)
            return;
        if (!RemoveFromModel(int(intptr_t(waiting->wParam)), int(waiting->lParam)))
            return;
    }
}

bool CItemEdit::ShowModelError(HRESULT hr)
{
    CComPtr<IErrorInfo> info;
    GetErrorInfo(0, &info);
    const std::u16string caption = SABStr::LoadString(1024, 501).str();
    return uilib::RunErrorMessageBox(window_, caption.c_str(), _com_error(hr, info.get()));
}

// --- Selection -----------------------------------------------------------------------------------

void CItemEdit::SelectionChanged()
{
    TokenTextEdit* field = Field();
    if (!field || !model_ || field->Updating())
        return;
    const std::pair<int, int> now{field->SelectionStart(), field->SelectionEnd()};
    if (now == reportedSelection_)
        return;
    reportedSelection_ = now;
    const itemedit::ItemSpan items = itemedit::SelectedItems(field->TokenPositions(), now.first, now.second);
    CallOutToModel()->OnSelChange(id_, items.first, items.end);
}

HRESULT CItemEdit::GetSelPos(LONG* pnStartPos, LONG* pnEndPos)
{
    if (!pnStartPos || !pnEndPos)
        return E_POINTER;
    *pnStartPos = *pnEndPos = -1;
    if (TokenTextEdit* field = Field()) {
        const itemedit::ItemSpan items =
            itemedit::SelectedItems(field->TokenPositions(), field->SelectionStart(), field->SelectionEnd());
        *pnStartPos = items.first;
        *pnEndPos = items.end;
    }
    return S_OK;
}

HRESULT CItemEdit::GetCursorIndex(LONG* pnCursorIndex)
{
    if (!pnCursorIndex)
        return E_POINTER;
    TokenTextEdit* field = Field();
    *pnCursorIndex = field ? itemedit::ItemIndexAt(field->TokenPositions(), field->SelectionStart()) : 0;
    return S_OK;
}

// The model hears of the new selection (OnSelChange) while the selection is made: a client
// that puts a model or ends the window there stops the selection, which says so.
HRESULT CItemEdit::SetSel(LONG nFirstItem, LONG nCount)
{
    TokenTextEdit* field = Field();
    if (!field)
        return E_FAIL;
    const auto call = CallOutToModel();
    {
        TokenTextEdit::Frozen frozen(*field);
        const itemedit::CharacterSpan span =
            itemedit::SelectionOfItems(field->TokenPositions(), nFirstItem, nCount);
        field->Select(span.from, span.to);
    }
    return editorcommands::Answer(itemedit::itemEditControl, u"SetSel", StopAfter(call));
}

// The tokens removed reach the model once posted; the selection's change reaches it at once,
// and a client that puts a model or ends the window there stops the removal (the model put
// hears nothing of the old one's tokens), which says so.
HRESULT CItemEdit::RemoveSelectedItems()
{
    TokenTextEdit* field = Field();
    if (!field)
        return S_OK;
    const auto call = CallOutToModel();
    {
        TokenTextEdit::Frozen frozen(*field);
        QTextCursor cursor = field->textCursor();
        cursor.removeSelectedText();
        if (Field() == field && StopAfter(call) == Stop::None)
            field->setTextCursor(cursor);
    }
    return editorcommands::Answer(itemedit::itemEditControl, u"RemoveSelectedItems", StopAfter(call));
}

HRESULT CItemEdit::GetItemRect(LONG index, LONG* pnLeft, LONG* pnRight, LONG* pnTop, LONG* pnBottom)
{
    if (!pnLeft || !pnRight || !pnTop || !pnBottom)
        return E_POINTER;
    *pnLeft = *pnRight = *pnTop = *pnBottom = -1;
    TokenTextEdit* field = Field();
    if (!field)
        return E_UNEXPECTED;
    const QRect rect = field->TokenRect(index);
    if (rect.isNull())
        return E_INVALIDARG;
    const QPoint topLeft = field->mapToGlobal(rect.topLeft());
    const QPoint bottomRight = field->mapToGlobal(rect.bottomRight() + QPoint(1, 1));
    *pnLeft = topLeft.x();
    *pnTop = topLeft.y();
    *pnRight = bottomRight.x();
    *pnBottom = bottomRight.y();
    return S_OK;
}

// --- Size and the user's other input ------------------------------------------------------

HRESULT CItemEdit::GetNaturalHeight(LONG nWidth, LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    TokenTextEdit* field = Field();
    if (!field)
        return E_FAIL;
    resizeSuppressed_ = true;
    *pVal = field->NaturalHeight(nWidth) + 3;
    resizeSuppressed_ = false;
    return S_OK;
}

void CItemEdit::ContentResized()
{
    TokenTextEdit* field = Field();
    if (resizeSuppressed_ || !model_ || !field)
        return;
    const int frame = field->height() - field->viewport()->height();
    const int height = int(field->document()->size().height() + 0.5) + frame;
    CallOutToModel()->OnRequestResize(id_, field->width(), height + 3);
}

HRESULT CItemEdit::ShowScrollBar(VARIANT_BOOL bShow)
{
    TokenTextEdit* field = Field();
    if (!field)
        return E_FAIL;
    field->setVerticalScrollBarPolicy(bShow ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    return S_OK;
}

void CItemEdit::ContextMenuAt(QPoint screen)
{
    if (const auto model = CallOutToModel())
        model->OnContextMenu(id_, screen.x(), screen.y());
}

void CItemEdit::DoubleClickedAt(QPoint screen)
{
    LONG first = -1, end = -1;
    if (model_ && SUCCEEDED(GetSelPos(&first, &end)) && first >= 0 && end == first + 1)
        CallOutToModel()->OnDoubleClick(id_, screen.x(), screen.y(), first);
}

HRESULT CItemEdit::get_ReadOnly(VARIANT_BOOL* readOnly)
{
    return readOnly ? (*readOnly = readOnly_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

HRESULT CItemEdit::put_ReadOnly(VARIANT_BOOL readOnly)
{
    readOnly_ = readOnly != VARIANT_FALSE;
    return S_OK;
}
