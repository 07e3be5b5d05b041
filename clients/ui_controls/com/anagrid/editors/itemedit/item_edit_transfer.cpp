// The item editor's copying, pasting, dragging and dropping. The text field never inserts
// or moves tokens by itself: copied and dragged tokens carry this editor's block and the
// model's own data, and whatever arrives goes to the model (a move of this editor's own
// tokens, else a paste), which then tells the editor what changed.
#include "itemedit/item_edit_control.h"

#include "itemedit/item_edit_window.h"
#include "itemedit/token_mapping.h"

#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/sabstr.h"

#include "linkeditor/generic_drop_target.h"

#include "uilib/clipboard/ole_clipboard.h"
#include "uilib/control/run_modal.h"
#include "uilib/dragdrop/drag_loop.h"

#include "com/client_calls.h"
#include "com/global_memory.h"
#include "com/object.h"

#include <QPointer>
#include <QTextCursor>

#include <cstring>
#include <optional>
#include <utility>

using editorcommands::Stop;
using editorcommands::StopAfter;
using itemedit::TokenTextEdit;

namespace
{
// The text a data object offers (UTF-8 on this system's clipboard), when it offers one.
std::optional<QString> TextOf(IDataObject* data)
{
    FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (!data || FAILED(data->GetData(&format, &medium)))
        return std::nullopt;
    std::optional<QString> text;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        const auto* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
        if (bytes)
            text = QString::fromUtf8(bytes, strnlen(bytes, GlobalSize(medium.hGlobal)));
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return text;
}

// Drops on the token field, handed to the editor with the character under the cursor.
class ItemEditDropTarget : public com::ModuleObjectRoot, public IDropTarget
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<ItemEditDropTarget, IDropTarget>(this, iid); }

    // The dragged data is a client's object, whose code the editor runs while it reads it:
    // each member holds the target, and one that succeeds leaves no error that code set.
    HRESULT DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        return held([&] {
            data_ = data;
            return Answer(point, false, effect);
        });
    }
    HRESULT DragOver(DWORD, POINTL point, DWORD* effect) override
    {
        return effect ? held([&] { return Answer(point, false, effect); }) : E_INVALIDARG;
    }
    HRESULT DragLeave() override
    {
        return held([&] {
            data_.Release();
            return S_OK;
        });
    }
    HRESULT Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        return held([&] {
            data_ = data;
            const HRESULT hr = Answer(point, true, effect);
            data_.Release();
            return hr;
        });
    }

    QPointer<itemedit::ItemEditWindow> window;

  private:
    template <class Member> HRESULT held(Member&& member)
    {
        return com::CallingClients(static_cast<IDropTarget*>(this), std::forward<Member>(member));
    }
    HRESULT Answer(POINTL point, bool really, DWORD* effect)
    {
        const DWORD allowed = *effect;
        *effect = DROPEFFECT_NONE;
        // A reference of its own: the data's code may drag other data over the target meanwhile.
        const CComPtr<IDataObject> data = data_;
        CItemEdit* control = window ? window->Control() : nullptr;
        if (!control || !data)
            return S_OK;
        const int position = window->PositionAt(QPoint(point.x, point.y));
        *effect = control->AcceptData(data.get(), true, really, position) & allowed;
        return S_OK;
    }

    CComPtr<IDataObject> data_;
};
} // namespace

HRESULT MakeItemEditDropTarget(itemedit::ItemEditWindow& window, IDropTarget** target)
{
    com::Object<ItemEditDropTarget>* made = nullptr;
    if (const HRESULT hr = com::Object<ItemEditDropTarget>::Make(&made); FAILED(hr))
        return hr;
    made->window = &window;
    return made->QueryInterface(IDropTarget::iid, reinterpret_cast<void**>(target));
}

// --- Data out ----------------------------------------------------------------------------

HRESULT CItemEdit::MakeTransferData(int from, int to, IDataObject** data)
{
    *data = nullptr;
    TokenTextEdit* field = Field();
    if (!field)
        return E_UNEXPECTED;
    if (to < from) {
        from = 0;
        to = field->TextLength();
    }
    const itemedit::ItemSpan items = itemedit::ItemsWithin(field->TokenPositions(), from, to);
    const int count = items.first < 0 ? 0 : items.end - items.first;
    itemedit::CopiedItems copied;
    if (count > 0)
        copied.text = field->VisibleText(from, to).toStdU16String();
    copied.block = {std::uint32_t(id_), count, items.first};
    // The model's data rides along; a model that offers none still lets the tokens go.
    if (const auto model = CallOutToModel())
        model->Copy(id_, items.first, count, &copied.modelData);
    return itemedit::MakeItemEditData(std::move(copied), data);
}

void CItemEdit::CopySelection(bool cut)
{
    TokenTextEdit* field = Field();
    if (!field)
        return;
    CComPtr<IDataObject> data;
    if (FAILED(MakeTransferData(field->SelectionStart(), field->SelectionEnd(), &data)))
        return;
    if (FAILED(OleSetClipboard(data.get())) || !cut)
        return;
    QTextCursor cursor = field->textCursor();
    cursor.removeSelectedText();
    field->setTextCursor(cursor);
}

void CItemEdit::StartDrag()
{
    TokenTextEdit* field = Field();
    if (!field || uilib::DragRunning())
        return;
    // The model makes its part of the data: the host may end the editor meanwhile, and then
    // no drag starts.
    const uilib::CallOut call = CallOutOfControl();
    CComPtr<IDataObject> data;
    if (FAILED(MakeTransferData(field->SelectionStart(), field->SelectionEnd(), &data)) ||
        call.WindowEnded() || Field() != field)
        return;
    com::Object<linkeditor::GenericDropSource>* made = nullptr;
    if (FAILED(com::Object<linkeditor::GenericDropSource>::Make(&made)))
        return;
    CComPtr<IDropSource> source(made);
    // Whatever the target did, the tokens stay: a move among this editor's tokens is the
    // model's, which rebuilds the text; any other target only copies.
    DWORD effect = DROPEFFECT_NONE;
    uilib::RunModal(field, [&] {
        return uilib::DoDragDrop(data.get(), source.get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    });
}

HRESULT CItemEdit::DoCopy()
{
    SA_GUARD_BEGIN
    LONG first = -1, end = -1;
    GetSelPos(&first, &end);
    CComPtr<IDataObject> copied;
    if (const auto model = CallOutToModel(); first >= 0 && model) {
        const HRESULT hr = model->Copy(id_, first, end - first, &copied);
        // A copy of the items of a model the client let go meanwhile, or of a window it ended,
        // is not put on the clipboard: it stays as it was.
        if (const Stop why = editorcommands::StopAfter(model); why != Stop::None)
            return editorcommands::Answer(itemedit::itemEditControl, u"DoCopy", why);
        SA_CHECK(hr, IItemEditModel::iid, model.get());
    }
    // Only the model's formats go on the clipboard; nothing copied empties it.
    return OleSetClipboard(copied.get());
    SA_GUARD_END
}

HRESULT CItemEdit::DoPaste()
{
    if (!model_)
        return E_UNEXPECTED;
    SA_GUARD_BEGIN
    CComPtr<IDataObject> data;
    SA_CHECK(OleGetClipboard(&data), IItemEdit::iid, Identity());
    // The owner may put a model (none, another, or the same one again), or end the window,
    // while it answers: the paste then stops there and says so.
    const auto model = CallOutToModel();
    const auto stopped = [&] {
        return editorcommands::Answer(itemedit::itemEditControl, u"DoPaste", StopAfter(model));
    };
    BOOL can = FALSE;
    const HRESULT asked = model->CanPaste(id_, data.get(), &can);
    if (StopAfter(model) != Stop::None)
        return stopped();
    SA_CHECK(asked, IItemEditModel::iid, model.get());
    if (!can)
        return E_FAIL;
    LONG first = -1, end = -1;
    SA_CHECK(GetSelPos(&first, &end), IItemEdit::iid, Identity());
    if (first >= 0) {
        RemoveSelectedItems();
        // The model takes the selected items out before the pasted ones go in at
        // their place, not after, when the removal would meet the pasted items.
        FlushRemovals();
        if (StopAfter(model) != Stop::None)
            return stopped();
    }
    SA_CHECK(model->Paste(id_, data.get(), first), IItemEditModel::iid, model.get());
    SA_GUARD_END
}

// --- Data in -------------------------------------------------------------------------------

void CItemEdit::PasteClipboard()
{
    TokenTextEdit* field = Field();
    CComPtr<IDataObject> data;
    if (!field || FAILED(OleGetClipboard(&data)) || !data)
        return;
    bool insertItself = false;
    AcceptData(data.get(), false, true, field->SelectionStart(), &insertItself);
    if (insertItself)
        if (const std::optional<QString> text = TextOf(data.get()))
            field->insertPlainText(*text);
}

HRESULT CItemEdit::MoveTokens(int first, int count, int position, bool really, bool* moved)
{
    *moved = false;
    TokenTextEdit* field = Field();
    if (!model_ || !field)
        return E_FAIL;
    const itemedit::MovePlan plan = itemedit::PlanMove(field->TokenPositions(), first, count, position);
    if (plan.kind == itemedit::MovePlan::Invalid)
        return E_FAIL;
    if (plan.kind == itemedit::MovePlan::Nothing)
        return S_OK;
    const auto model = CallOutToModel();
    BOOL can = FALSE;
    if (const HRESULT hr = model->CanMove(id_, first, count, plan.target, &can); FAILED(hr))
        return hr;
    if (!model.Current())
        return E_FAIL; // let go while it answered
    if (!can)
        return S_OK;
    *moved = true;
    if (!really)
        return S_OK;
    TokenTextEdit::Frozen frozen(*field);
    return model->MoveItems(id_, first, count, plan.target);
}

DWORD CItemEdit::AcceptData(IDataObject* data, bool drop, bool really, int position, bool* insertItself)
{
    if (insertItself)
        *insertItself = false;
    if (!data)
        return DROPEFFECT_NONE;
    // The dropped data are a client's object: reading them runs its code, which may let this
    // editor go or end its window. The call out keeps the editor for the read.
    const uilib::CallOut call(Identity(), Window());
    // This editor's own tokens dropped among themselves move, when the model lets them.
    if (drop) {
        const auto block = itemedit::ReadItemEditBlock(data);
        if (call.WindowEnded())
            return dropEffect_ = DROPEFFECT_NONE;
        if (block && block->editor == std::uint32_t(id_)) {
            bool moved = false;
            if (SUCCEEDED(MoveTokens(block->first, block->count, position, really, &moved)) && moved)
                return dropEffect_ = DROPEFFECT_MOVE;
        }
    }
    if (!model_) {
        dropEffect_ = DROPEFFECT_NONE;
        if (insertItself)
            *insertItself = true;
        return dropEffect_;
    }
    const auto model = CallOutToModel();
    BOOL can = FALSE;
    // A model let go while it answered takes nothing more.
    if (FAILED(model->CanPaste(id_, data, &can)) || !can || !model.Current())
        return dropEffect_ = DROPEFFECT_NONE;
    dropEffect_ = DROPEFFECT_COPY;
    if (!really)
        return dropEffect_;
    TokenTextEdit* field = Field();
    const int index = field ? itemedit::ItemIndexAt(field->TokenPositions(), position) : 0;
    if (const HRESULT hr = model->Paste(id_, data, index); FAILED(hr))
        ShowModelError(hr);
    return dropEffect_;
}
