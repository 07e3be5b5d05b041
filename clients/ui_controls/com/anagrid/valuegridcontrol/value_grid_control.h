// The value-grid control (coclass ValueGridControl): an ISAValueGrid shown read-only in a
// hosted grid control, with the record toolbar, a context menu, shortcuts, copies to the
// clipboard and the spreadsheet program, and the field-content window for long texts.
//
// The grid and the source hold the control only through small forwarders that the control
// cuts when it goes, so neither keeps it alive: a control released with a source still set
// ends, and unadvises that source on its way.
#pragma once

#include "command_sequence.h"
#include "gridcontrol/grid_control_interfaces.h"
#include "held_keys.h"
#include "record_toolbar.h"
#include "value_grid_binding.h"
#include "value_grid_control_tables.h"
#include "value_grid_forwarders.h"
#include "value_grid_window.h"

#include "uilib/control/control_base.h"
#include "uilib/control/control_host.h"
#include "uilib/sa_ole_font.h"

#include "com/events.h"
#include "com/object.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace valuegridcontrol
{

// The toolbar buttons by identifier 1 to 9 (QnValueGridToolbarButtonIDEnum) and their commands.
UINT CommandOfButton(LONG buttonId);
LONG ButtonOfCommand(UINT commandId);

class CSAValueGridControl : public com::ModuleObjectRoot,
                            public com::DispatchImpl<ISAValueGridControl, valueGridControlTable>,
                            public uilib::ControlBase,
                            public ISAValueGridListener,
                            public IGridValueModel,
                            public ISupportErrorInfo,
                            private StoredValues,
                            private ValueGridWindowOwner
{
  public:
    CSAValueGridControl();
    ~CSAValueGridControl() override;
    HRESULT FinalConstruct();
    void FinalRelease();
    void* FindInterface(REFIID iid)
    {
        if (void* own = com::FindIn<CSAValueGridControl, ISAValueGridControl,
                                    com::Via<IDispatch, ISAValueGridControl>, ISAValueGridListener,
                                    IGridValueModel, ISupportErrorInfo>(this, iid))
            return own;
        return FindControlInterface(iid);
    }

    // ISAValueGridControl
    HRESULT putref_Font(IFontDisp* pFont) override;
    HRESULT put_Font(IFontDisp* pFont) override;
    HRESULT get_Font(IFontDisp** ppFont) override;
    HRESULT put_BorderVisible(VARIANT_BOOL vbool) override;
    HRESULT get_BorderVisible(VARIANT_BOOL* pbool) override;
    HRESULT get_ValueGrid(ISAValueGrid** pVal) override;
    HRESULT put_ValueGrid(ISAValueGrid* newVal) override;
    HRESULT get_VisibleColumns(IQZXFields** pVal) override;
    HRESULT put_VisibleColumns(IQZXFields* newVal) override;
    HRESULT get_FieldDisplayNameType(LONG* pVal) override;
    HRESULT put_FieldDisplayNameType(LONG newVal) override;
    HRESULT Refresh() override;
    HRESULT CopyToClipboard(VARIANT_BOOL vbSelectionOnly) override;
    HRESULT CopyToExcel(VARIANT_BOOL vbSelectionOnly, IDispatch* pdispWorkbook, BSTR bstrXLSWorksheet,
                        BSTR bstrXLSRange) override;
    HRESULT SelectAll() override;
    HRESULT put_ShowToolbar(VARIANT_BOOL newVal) override;
    HRESULT get_ShowToolbar(VARIANT_BOOL* pVal) override;
    HRESULT ShowToolbarButton(LONG buttonID, VARIANT_BOOL vbShow) override;
    HRESULT put_ShowContextMenu(VARIANT_BOOL newVal) override;
    HRESULT get_ShowContextMenu(VARIANT_BOOL* pVal) override;
    HRESULT put_CanZoomValue(VARIANT_BOOL newVal) override;
    HRESULT get_CanZoomValue(VARIANT_BOOL* pVal) override;
    HRESULT GetCurrentSelection(LONG* plRow, LONG* plCol, LONG* plRowCount, LONG* plColCount) override;
    HRESULT PutCurrentSelection(LONG lRow, LONG lCol, LONG lRowCount, LONG lColCount) override;
    HRESULT put_EnableMouseEvents(VARIANT_BOOL newVal) override;
    HRESULT get_EnableMouseEvents(VARIANT_BOOL* pVal) override;
    HRESULT put_EnableKeyEvents(VARIANT_BOOL newVal) override;
    HRESULT get_EnableKeyEvents(VARIANT_BOOL* pVal) override;

    // IGridValueModel
    HRESULT GetGridValue(LONG lRow, LONG lCol, VARIANT* pVal) override;
    HRESULT GetStoredValue(LONG row, LONG col, VARIANT* value) override;
    // ISAValueGridListener
    HRESULT OnValueReading() override;
    HRESULT OnValueRead() override;
    HRESULT OnValueRefreshing() override;
    HRESULT OnValueRefreshed() override;
    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISAValueGridControl::iid ? S_OK : S_FALSE;
    }

    // The hosted grid, while the window exists.
    IQuarzelGridControl* Grid() const { return grid_.get(); }
    uilib::ControlHost* GridHost() const { return host_; }
    CSAValueGridToolBar* Toolbar() const { return toolbar_; }
    // A command of the toolbar, the menu or a shortcut, after OnToolbarButtonClicked.
    // One that arrives while another runs waits for it (see CommandSequence).
    void RunCommand(UINT commandId);
    // Bit 0 set: the command is disabled now.
    uint32_t CommandStatus(UINT commandId);

  protected:
    HRESULT OnDraw(HDC dc, const RECTL& bounds) override;
    QWidget* CreateControlWindow(QWidget* parent) override;
    void OnWindowCreated() override;
    void OnWindowDestroying() override;

  private:
    // ValueGridWindowOwner
    intptr_t OnWindowMessage(UINT message, uintptr_t wParam, intptr_t lParam, bool& taken) override;
    bool BorderShown() const override { return borderVisible_; }

    bool busyRefusal(HRESULT* result) const;
    // What the commands' states depend on, as the client's answers give them now; nothing
    // when the client changed the source or the columns or ended the window meanwhile.
    struct CommandFacts {
        bool ready = false;
        RecordSelection selection;
        bool readEverything = false;
        LONG rowCount = 0;
    };
    std::optional<CommandFacts> commandFacts();
    // A pass of the toolbar or the menu over the commands' states reads these facts, asked
    // once before it, so that the pass itself calls no client.
    const CommandFacts* statusFacts_ = nullptr;
    void makeDefaultFont();
    void applyFontToChildren();
    void fontChanged();
    void layout();
    void reload(bool full);
    // A cell read through `read` of the binding, as the grid pulls it.
    HRESULT pullValue(LONG row, LONG col, VARIANT* value,
                      HRESULT (ValueGridBinding::*read)(LONG, LONG, VARIANT*) const);
    // Makes the source read to its end with one reload of the grid at the end, not one per
    // batch the source reads on the way; shows progress, and false when the user stopped it.
    bool readToEnd();
    // Copies the whole grid or the selection (read to the end first when it covers
    // everything) through `copy`, with progress; E_ABORT when the user stopped it.
    HRESULT copyBlock(bool selectionOnly, const std::function<HRESULT(ISAValueGrid*)>& copy);
    void updateToolbar();
    // The grid follows the source's rows (a full reload when its columns changed).
    void followSource();
    // The counter: selected record + 1, the source's row count, whether it is final.
    void updateRecordCounter();
    void selectRecord(LONG record);
    // Tells the user why a command failed; false when the client ended the control's window
    // while the box was up, so that no command goes on.
    bool showError(HRESULT hr);
    HRESULT setEventBit(LONG bit, VARIANT_BOOL on);
    HRESULT eventBit(LONG bit, VARIANT_BOOL* on);
    // The grid's events.
    void connectGrid();
    void onCellNotify(LONG row, LONG col, LONG notification);
    void onSelectNotify();
    void onKeyDown(short keyCode, short shift, VARIANT_BOOL* overridden);
    void onContextMenu(int x, int y);
    // What the client answered the toolbar event raised before a command: run it, leave it
    // (it did the command itself), or nothing more (it ended the control's window).
    enum class ClientAnswer { goOn, overridden, ended };
    ClientAnswer toolbarButtonClicked(UINT commandId);
    // Whether the control's window is there and still the control's (not ended by a client).
    bool windowStanding() const;
    // Runs one command; true when the user stopped it or the client ended the window meanwhile.
    bool runOneCommand(UINT commandId);

    ValueGridBinding binding_{*this};
    CComPtr<IFontDisp> font_;
    CSAOleFont defaultFont_;
    bool borderVisible_ = true;
    bool showToolbar_ = true;
    bool showContextMenu_ = true;
    bool canZoomValue_ = true;
    bool spreadsheetAvailable_ = false;
    bool readingToEnd_ = false;
    bool pullingValue_ = false; // inside GetGridValue, the grid painting
    bool followQueued_ = false;
    CommandSequence<UINT> commands_;
    int longWork_ = 0;          // reading to the end or copying, with a progress window
    int keyCommandsPosted_ = 0; // shortcuts whose command has not run yet
    // Keys typed meanwhile wait for the control to be free (see HeldKeys).
    // The one notion of busy every window of the control holds keys by: a command posted or
    // running, long work, or the source reading (also a read a scroll or a paint asked for).
    bool busyWithCommands() const
    {
        return keyCommandsPosted_ > 0 || commands_.Running() || longWork_ > 0 || binding_.busy;
    }
    std::unique_ptr<HeldKeys> heldKeys_;
    QPointer<ValueGridWindow> window_;
    QPointer<CSAValueGridToolBar> toolbar_;
    QPointer<uilib::ControlHost> host_;
    CComPtr<IQuarzelGridControl> grid_;
    std::unique_ptr<com::EventSink> gridEvents_;
    CComPtr<ModelForwarder> model_;
    CComPtr<ListenerForwarder> listener_;
};

HRESULT CreateValueGridControl(IUnknown* outer, REFIID iid, void** object);

} // namespace valuegridcontrol
