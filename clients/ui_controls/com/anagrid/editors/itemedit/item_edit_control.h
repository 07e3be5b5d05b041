// The item editor control (coclass ItemEdit): the items of a host's model as tokens in one
// editable text field, consecutive tokens apart by the model's separator. The control owns
// no items: every deletion, move, copy and paste the user makes goes to the model, whose
// events make the control rebuild its text.
//
// Its parts: the members of IItemEdit and the model binding (item_edit_control.cpp), the
// stock properties (item_edit_stock.cpp), copying, pasting, dragging and dropping
// (item_edit_transfer.cpp) and the window that holds the token field and takes the user's
// input (item_edit_window.cpp).
#pragma once

#include "itemedit/item_edit_contract.h"
#include "itemedit/item_edit_data.h"

#include "editors/commandstop/command_stop.h"

#include "uilib/control/call_out.h"
#include "uilib/control/control_base.h"

#include "com/drag_drop.h"
#include "com/events.h"
#include "com/object.h"
#include "com/ptr.h"

#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <string>
#include <utility>

namespace itemedit
{
// The control as its stopped commands name it (commandstop/command_stop.h).
inline constexpr editorcommands::Control itemEditControl{IItemEdit::iid,
                                                         u"QuarzelReports10.CommonControl.ItemEdit.1"};

class ItemEditWindow;
class TokenTextEdit;
struct ItemSpan;
} // namespace itemedit

class CItemEdit : public com::ModuleObjectRoot,
                  public com::DispatchImpl<IItemEdit, itemedit::itemEditTable>,
                  public ISupportErrorInfo,
                  public uilib::ControlBase
{
  public:
    CItemEdit();
    ~CItemEdit() override;
    void FinalRelease();
    void* FindInterface(REFIID iid);
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == IItemEdit::iid ? S_OK : S_FALSE; }

    // Stock properties: stored and reported; of them only the font changes the display.
    HRESULT put_BackColor(LONG color) override;
    HRESULT get_BackColor(LONG* color) override;
    HRESULT putref_Font(IFontDisp* font) override;
    HRESULT put_Font(IFontDisp* font) override;
    HRESULT get_Font(IFontDisp** font) override;
    HRESULT put_ForeColor(LONG color) override;
    HRESULT get_ForeColor(LONG* color) override;
    HRESULT put_Enabled(VARIANT_BOOL enabled) override;
    HRESULT get_Enabled(VARIANT_BOOL* enabled) override;
    HRESULT put_TabStop(VARIANT_BOOL tabStop) override;
    HRESULT get_TabStop(VARIANT_BOOL* tabStop) override;
    HRESULT put_Text(BSTR text) override;
    HRESULT get_Text(BSTR* text) override;
    HRESULT put_Caption(BSTR caption) override;
    HRESULT get_Caption(BSTR* caption) override;
    HRESULT put_BorderVisible(VARIANT_BOOL visible) override;
    HRESULT get_BorderVisible(VARIANT_BOOL* visible) override;

    HRESULT get_Model(IUnknown** model) override;
    // An object that is no model is refused with the old model kept.
    HRESULT put_Model(IUnknown* model) override;
    HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) override;
    HRESULT put_ReadOnly(VARIANT_BOOL readOnly) override;
    HRESULT GetNaturalHeight(LONG nWidth, LONG* pVal) override;
    HRESULT ShowScrollBar(VARIANT_BOOL bShow) override;
    HRESULT GetSelPos(LONG* pnStartPos, LONG* pnEndPos) override;
    HRESULT RemoveSelectedItems() override;
    HRESULT DoCopy() override;
    HRESULT DoPaste() override;
    HRESULT SetSel(LONG nFirstItem, LONG nCount) override;
    HRESULT GetItemRect(LONG index, LONG* pnLeft, LONG* pnRight, LONG* pnTop, LONG* pnBottom) override;
    HRESULT GetCursorIndex(LONG* pnCursorIndex) override;

    // --- For the control's window --------------------------------------------------------
    bool IsReadOnly() const { return readOnly_; }
    IItemEditModel* Model() const { return model_.get(); }
    // The posted requests: rebuild the text, remove deleted tokens from the model (false
    // when the owner ended the window while a refusal was shown: nothing more goes on).
    void Reload(int first, int count);
    bool RemoveFromModel(int index, int count);
    // The user's input the field does not handle itself.
    void TokenDeleted(int index);
    void SelectionChanged();
    void ContentResized();
    void ContextMenuAt(QPoint screen);
    void DoubleClickedAt(QPoint screen);
    // Copy and cut through the keyboard: the field's data on the clipboard (cut then
    // deletes the selection); paste: the clipboard's data offered at the selection.
    void CopySelection(bool cut);
    void PasteClipboard();
    // A drag of the selection, from the field.
    void StartDrag();
    // Data dragged over (`really` false) or dropped at the character `position`, or pasted
    // (`drop` false): what the editor does with it (DROPEFFECT_*), done when `really`.
    // `insertItself` tells that the field is to insert the data's text itself.
    DWORD AcceptData(IDataObject* data, bool drop, bool really, int position, bool* insertItself = nullptr);

  protected:
    HRESULT OnDraw(HDC, const RECTL&) override { return S_OK; }
    QWidget* CreateControlWindow(QWidget* parent) override;
    void OnWindowCreated() override;
    void OnWindowDestroying() override;

  private:
    itemedit::TokenTextEdit* Field() const;
    // Every call of the model goes through this: the editor, its window and the model stay
    // while the model answers (uilib/control/call_out.h).
    uilib::ModelCallOut<IItemEditModel> CallOutToModel() { return {Identity(), Window(), model_}; }
    HRESULT RequestReload(int first, int count);
    void DetachModel();
    void ApplyFont();
    HRESULT SetFont(IFontDisp* font, bool clone);
    // Puts a stock property with the container's consent.
    template <class T> HRESULT PutStock(DISPID id, T& member, T value);
    // The items between the characters from..to and their data for the clipboard or a drag.
    HRESULT MakeTransferData(int from, int to, IDataObject** data);
    // Whether the tokens first..first+count may go before the character `position`
    // (answered, and the move made when `really`); a failure when the block is not this
    // editor's tokens.
    HRESULT MoveTokens(int first, int count, int position, bool really, bool* moved);
    // The removals still waiting, handed to the model now.
    void FlushRemovals();
    // Tells the user why the model refused; false when the owner ended the window meanwhile.
    bool ShowModelError(HRESULT hr);

    const LONG id_;
    uilib::HeldModel<IItemEditModel> model_;
    com::EventSink modelEvents_;
    std::u16string separator_ = u";";
    std::u16string separatorText_ = u"; ";
    CComPtr<IFontDisp> font_;
    bool readOnly_ = false;
    bool resizeSuppressed_ = false;
    // Counts the text's rebuilds: one under way stops when a newer one ran in its reads.
    uint64_t reloads_ = 0;
    DWORD dropEffect_ = DROPEFFECT_NONE;
    std::pair<int, int> reportedSelection_{-1, -1};
    LONG backColor_;
    LONG foreColor_;
    VARIANT_BOOL enabled_ = VARIANT_TRUE;
    VARIANT_BOOL tabStop_ = VARIANT_TRUE;
    VARIANT_BOOL borderVisible_ = VARIANT_FALSE;
    CComBSTR text_;
    CComBSTR caption_;
    QPointer<itemedit::ItemEditWindow> window_;
    CComPtr<IDropTarget> dropTarget_;
};
