// The value-grid control's window: made and ended with the container's activation, its
// children laid out, its commands (toolbar, context menu, shortcuts) with their states, and
// the grid's events turned into the control's.
#include "value_grid_control.h"

#include "control_errors.h"
#include "field_content_dialog.h"
#include "gridcontrol/event_arguments.h"
#include "value_grid_forwarders.h"
#include "value_grid_texts.h"

#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/res_module.h"
#include "uilib/command_status.h"
#include "uilib/control/run_modal.h"
#include "uilib/popup_menu.h"
#include "uilib/window_messages.h"

#include "com/error_info.h"
#include "com/locale.h"
#include "com/module.h"

#include <QApplication>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace valuegridcontrol
{
namespace
{
// The lParam of a command a shortcut posted.
constexpr intptr_t kCommandOfAKey = 0x4B4559;
} // namespace

namespace
{
constexpr int kGridHostId = 100;
// Resource id of the context menu that onContextMenu loads.
constexpr UINT kMenuId = 279;
constexpr UINT WM_SETFOCUS = uilib::WM_SETFOCUS;
constexpr UINT WM_SIZE = uilib::WM_SIZE;

// Ids that arrive as WM_COMMAND; RunCommand runs only those listed in kCommandsByButton.
enum Command : UINT {
    kCopy = 32778,
    kCopyToExcel = 32779,
    kRefresh = 32780,
    kGotoSelected = 32781,
    kSelectAll = 32791,
    kFirst = 250,
    kPrevious = 251,
    kNext = 252,
    kLast = 254,
};
// Buttons 1 to 9 in the order of QnValueGridToolbarButtonIDEnum.
constexpr UINT kCommandsByButton[] = {kCopy,     kCopyToExcel, kSelectAll, kRefresh,     kFirst,
                                      kPrevious, kNext,        kLast,      kGotoSelected};

constexpr short kKeyF5 = 0x74;
// The shift value that onKeyDown treats as Ctrl with no other modifier.
constexpr short kCtrlAlone = 2;

using gridcontrol::LongArgument;
using gridcontrol::ReferenceArgument;
using gridcontrol::ShortArgument;

// Lends a pass over the commands' states the facts it reads, for the pass's life.
template <class Facts> class Lent
{
  public:
    // Puts the facts into the slot and restores the previous pointer on destruction, so nested
    // passes unwind in order. The facts must outlive the Lent.
    Lent(const Facts*& slot, const Facts& facts) : slot_(slot), before_(std::exchange(slot, &facts)) {}
    ~Lent() { slot_ = before_; }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

  private:
    const Facts*& slot_;
    const Facts* before_;
};

LONG NumberOf(DISPPARAMS& params, UINT index)
{
    CComVariant value;
    // Coerces whichever numeric type the grid fired into the LONG that the handlers pass on.
    VariantChangeType(&value, &com::EventArgument(params, index), 0, VT_I4);
    return value.lVal;
}
} // namespace

UINT CommandOfButton(LONG buttonId)
{
    // Button ids 1 to 9 map to commands; any other id gives 0.
    return buttonId >= 1 && buttonId <= 9 ? kCommandsByButton[buttonId - 1] : 0;
}

LONG ButtonOfCommand(UINT commandId)
{
    const auto found = std::find(std::begin(kCommandsByButton), std::end(kCommandsByButton), commandId);
    // The inverse of CommandOfButton: 0 for an id with no button, which RunCommand then ignores.
    return found == std::end(kCommandsByButton) ? 0 : LONG(found - std::begin(kCommandsByButton) + 1);
}

// ---- the window

QWidget* CSAValueGridControl::CreateControlWindow(QWidget* parent)
{
    auto* window = new ValueGridWindow(parent, *this);
    window_ = window;
    return window;
}

void CSAValueGridControl::OnWindowCreated()
{
    if (!window_)
        return;
    auto* toolbar = new CSAValueGridToolBar(window_, window_, com::ThisModule().ModuleInstance());
    toolbar_ = toolbar;
    toolbar->Create();
    toolbar->move(0, 0);
    toolbar->setVisible(showToolbar_);

    // The lambdas read host_ only when called, so the grid's widget is found even though host_ is
    // created just below.
    heldKeys_ = std::make_unique<HeldKeys>(
        window_, [this] { return busyWithCommands(); }, [this] { return longWork_ > 0; },
        [this]() -> QWidget* {
            // The grid's window, which its control's window hands the keyboard to.
            QWidget* grid = host_ ? host_->ControlWindow() : nullptr;
            return grid && grid->focusProxy() ? grid->focusProxy() : grid;
        });

    host_ = new uilib::ControlHost(window_);
    host_->setObjectName(QStringLiteral("gridHost"));
    host_->show();
    if (SUCCEEDED(host_->CreateControl(com::GuidToString(CLSID_QuarzelGridControl))))
        grid_ = host_->Control<IQuarzelGridControl>();
    // Only a created grid gets events and options; without one, grid_ stays null and commandFacts
    // never sets ready.
    if (grid_) {
        connectGrid();
        grid_->put_CellNotifyEnable(VARIANT_TRUE);
        grid_->put_FocusMode(qgfm_SingleClick);
        grid_->put_GridWindowFlags(qgwf_HandleArrowKeys | qgwf_DragChangeColWidth);
        grid_->put_SelectMode(qgsm_MultiCell);
        grid_->put_WindowsEventMask(qgwem_KeyEvents);
        grid_->put_Options(qgo_DefaultDeferred);
        // Zero columns and one fixed header row: the same shape ReloadGrid gives an empty binding.
        grid_->put_Cols(0);
        grid_->put_Rows(1);
        grid_->put_FixedRows(1);
        grid_->put_FixedCols(0);
        // From here on, the grid pulls its cells through model_.
        grid_->put_GridValueModel(model_);
    }
    updateToolbar();
    applyFontToChildren();
    layout();
    // A source set before the window shows now.
    reload(true);
}

void CSAValueGridControl::OnWindowDestroying()
{
    // Held keys go first, so none is replayed into a grid being released; the posted-key count
    // restarts with them.
    heldKeys_.reset();
    keyCommandsPosted_ = 0;
    // Unadvised before the grid is released, so no grid event reaches the control while it is
    // being torn down.
    if (gridEvents_)
        gridEvents_->Unadvise();
    gridEvents_.reset();
    grid_.Release();
    if (host_)
        host_->ReleaseControl();
    // The source is let go even while it is reading: a refusal here would leave it
    // advised with a control that has no window any more.
    if (binding_.Source()) {
        binding_.busy = false;
        binding_.SetSource(nullptr, listener_);
    }
    if (window_)
        window_->Detach();
    // The toolbar goes with the window, perhaps only once back in the event loop: an event
    // still on its way (the grid's) finds none to update.
    toolbar_ = nullptr;
}

void CSAValueGridControl::layout()
{
    if (!window_)
        return;
    // The toolbar takes a strip of its own height at the top only while shown; the grid host fills
    // the rest of the client area.
    const uilib::RECT client = window_->ClientRect();
    int top = 0;
    if (toolbar_ && showToolbar_) {
        window_->PlaceChild(
            toolbar_, uilib::RECT{client.left, client.top, client.right, client.top + toolbar_->height()});
        top = toolbar_->height();
    }
    if (host_)
        window_->PlaceChild(host_, uilib::RECT{client.left, client.top + top, client.right, client.bottom});
}

intptr_t CSAValueGridControl::OnWindowMessage(UINT message, uintptr_t wParam, intptr_t lParam, bool& taken)
{
    // Every case below handles its message; only the default case hands the message on.
    taken = true;
    switch (message) {
    case WM_SIZE:
        layout();
        return 0;
    case WM_SETFOCUS:
        if (host_)
            host_->setFocus();
        return 0;
    case uilib::WM_COMMAND: {
        // Holds the control for the command's length, since a client event inside it may release
        // the last outside reference.
        const CComPtr<IUnknown> keepAlive(Identity());
        // Only commands that onKeyDown posts carry kCommandOfAKey, and the count is never taken
        // below zero.
        if (lParam == kCommandOfAKey && keyCommandsPosted_ > 0)
            --keyCommandsPosted_;
        RunCommand(UINT(uilib::LOWORD(wParam)));
        if (heldKeys_)
            heldKeys_->ReleaseNow();
        return 0;
    }
    case uilib::WM_UPDATECOMMANDSTATUS:
        // The status struct arrives through lParam; returning 1 reports that its flags were
        // filled.
        if (auto* status = reinterpret_cast<uilib::CommandStatus*>(lParam))
            status->flags = CommandStatus(UINT(wParam));
        return 1;
    case uilib::WM_CONTEXTMENU:
        onContextMenu(uilib::GET_X_LPARAM(lParam), uilib::GET_Y_LPARAM(lParam));
        return 1;
    default:
        taken = false;
        return 0;
    }
}

void CSAValueGridControl::updateToolbar()
{
    if (!toolbar_)
        return;
    // The buttons' states come from the client's answers, asked once before the pass: a
    // client that changed what the control shows there has had the toolbar updated by its own
    // change, and one that ended the window leaves no toolbar to update.
    const uilib::CallOut call = CallOutOfControl();
    const std::optional<CommandFacts> facts = commandFacts();
    // A stale answer, an ended window, or a toolbar gone during the asks means the buttons are not
    // updated.
    if (!facts || call.WindowEnded() || !toolbar_)
        return;
    // While the facts are lent, a CommandStatus call during UpdateButtons reads them instead of
    // calling the client again.
    const Lent<CommandFacts> lent(statusFacts_, *facts);
    toolbar_->UpdateButtons();
}

// ---- commands

std::optional<CSAValueGridControl::CommandFacts> CSAValueGridControl::commandFacts()
{
    CommandFacts facts;
    // The selection is always read. A busy binding, a missing source or a missing grid returns the
    // facts without setting ready.
    facts.selection = SelectionOf(grid_);
    const BindingCallOut call(binding_);
    if (binding_.busy || !call.Source() || !grid_)
        return facts;
    const LONG columns = binding_.ShownColumnCount(call);
    facts.readEverything = binding_.ReadEverything(call);
    facts.rowCount = binding_.RowCount(call);
    // Empty only when the client changed the binding during the reads, as opposed to having
    // nothing to show.
    if (!call.Current())
        return std::nullopt;
    // busy is checked again because it may have changed during the calls above.
    facts.ready = columns > 0 && !binding_.busy && grid_;
    return facts;
}

uint32_t CSAValueGridControl::CommandStatus(UINT commandId)
{
    // Outside a lent pass, the facts are asked here. A stale answer disables every button command
    // and leaves other ids at 0.
    const std::optional<CommandFacts> asked = statusFacts_ ? std::nullopt : commandFacts();
    if (!statusFacts_ && !asked)
        return ButtonOfCommand(commandId) ? uilib::CommandDisabled : 0;
    const CommandFacts& facts = statusFacts_ ? *statusFacts_ : *asked;
    const RecordSelection& selection = facts.selection;
    const bool hasSelection = selection.rows >= 1 && selection.cols >= 1;
    bool enabled = false;
    switch (commandId) {
    case kCopy:
    case kGotoSelected:
        enabled = facts.ready && hasSelection;
        break;
    case kCopyToExcel:
        enabled = facts.ready && hasSelection && spreadsheetAvailable_;
        break;
    case kSelectAll:
    case kRefresh:
        enabled = facts.ready;
        break;
    case kFirst:
    case kPrevious:
        // Record 0 has no previous record, so First and Previous need a selection past it.
        enabled = facts.ready && selection.record > 0;
        break;
    case kNext:
    case kLast:
        // Next and Last stay enabled while more records may come. Once all are read, they need a
        // record before the last: with 10 records, record 8 enables them (9 < 10) and record 9
        // does not.
        enabled = facts.ready && (!facts.readEverything || selection.record + 1 < facts.rowCount);
        break;
    default:
        return 0;
    }
    return enabled ? 0 : uilib::CommandDisabled;
}

CSAValueGridControl::ClientAnswer CSAValueGridControl::toolbarButtonClicked(UINT commandId)
{
    VARIANT_BOOL overridden = VARIANT_FALSE;
    // The client can set overridden through the by-reference argument to take the command over.
    VARIANT arguments[] = {LongArgument(ButtonOfCommand(commandId)), ReferenceArgument(VT_BOOL, overridden)};
    if (!FireEvent(DISPID_ISAValueGridControlEvents_OnToolbarButtonClicked, arguments))
        return ClientAnswer::ended;
    return overridden != VARIANT_FALSE ? ClientAnswer::overridden : ClientAnswer::goOn;
}

bool CSAValueGridControl::windowStanding() const
{
    return window_ && uilib::CallOut::HasControl(*window_);
}

void CSAValueGridControl::selectRecord(LONG record)
{
    const BindingCallOut call(binding_);
    const LONG columns = binding_.ShownColumnCount(call);
    if (call.Current())
        SelectRecords(grid_, record, 0, 1, columns);
}

bool CSAValueGridControl::showError(HRESULT hr)
{
    // Work the user stopped is no error to tell them about.
    if (SUCCEEDED(hr) || hr == E_ABORT)
        return true;
    // A client that ended the window meanwhile left no one to tell, and nothing to go on with.
    if (!windowStanding())
        return false;
    CComPtr<IErrorInfo> info;
    GetErrorInfo(0, &info);
    const std::u16string caption =
        LoadText(IDS_ERROR_MESSAGE).value_or(QStringLiteral("Error Message")).toStdU16String();
    return uilib::RunErrorMessageBox(window_, caption.c_str(), _com_error(hr, info));
}

void CSAValueGridControl::RunCommand(UINT commandId)
{
    // An id that commands_.Defer takes is not run now; the loop below gets each later id from
    // commands_.Next.
    if (ButtonOfCommand(commandId) == 0 || commands_.Defer(commandId))
        return;
    // Long work a client started lets events in too: a command then is refused, without a
    // message box inside that work's loop.
    if (longWork_ > 0)
        return;
    CComPtr<IUnknown> keepAlive(Identity());
    commands_.Start();
    for (std::optional<UINT> next = commandId; next;) {
        // True means stop: the client ended the control, an error could not be shown, or the work
        // was aborted.
        const bool stopped = runOneCommand(*next);
        // A window closed meanwhile takes the waiting commands with it.
        next = commands_.Next(stopped || !windowStanding());
    }
    // Keys typed while the commands ran waited for them, whichever way the first one came
    // (a shortcut, the toolbar, the menu): they go now, in order.
    if (heldKeys_)
        heldKeys_->ReleaseLater();
}

bool CSAValueGridControl::runOneCommand(UINT commandId)
{
    // A client that ended the control inside the event stops the waiting commands too.
    if (const ClientAnswer answer = toolbarButtonClicked(commandId); answer != ClientAnswer::goOn)
        return answer == ClientAnswer::ended;
    const RecordSelection selection = SelectionOf(grid_);
    HRESULT hr = S_OK;
    switch (commandId) {
    case kCopy:
        hr = CopyToClipboard(VARIANT_TRUE);
        break;
    case kCopyToExcel:
        hr = CopyToExcel(VARIANT_TRUE, nullptr, nullptr, nullptr);
        break;
    case kSelectAll:
        hr = SelectAll();
        break;
    case kRefresh:
        hr = Refresh();
        break;
    case kFirst:
        // Without shown columns there is nothing to select, so First does nothing.
        if (binding_.ShownColumnCount() > 0)
            selectRecord(0);
        break;
    case kPrevious:
        // Clamped at record 0. From no selection (-1), Previous and Next both select record 0.
        selectRecord(std::max<LONG>(selection.record - 1, 0));
        break;
    case kNext:
        selectRecord(selection.record + 1);
        break;
    case kLast:
        if (binding_.Source() && binding_.ShownColumnCount() > 0 && grid_) {
            // A read to the end that did not finish stops the command and the waiting ones.
            if (!readToEnd())
                return true;
            const BindingCallOut call(binding_);
            LONG rows = 0;
            grid_->get_Rows(&rows);
            // The grid's row count stands in while the source still cannot say it has read
            // everything; for example, 12 rows give record 10.
            const LONG last = binding_.LastRecord(call, rows);
            if (!call.Current())
                return true;
            selectRecord(last);
        }
        break;
    default:
        break;
    }
    // Stops the waiting commands when an error could not be shown, and also after E_ABORT, which
    // showError passes without a message.
    return !showError(hr) || hr == E_ABORT;
}

// ---- the grid's events

void CSAValueGridControl::connectGrid()
{
    gridEvents_ = std::make_unique<com::EventSink>(DIID__QuarzelGridEvents);
    gridEvents_->On(EVENTID_QG_CELL_NOTIFY, [this](DISPPARAMS& p) {
        onCellNotify(NumberOf(p, 0), NumberOf(p, 1), NumberOf(p, 2));
        return S_OK;
    });
    gridEvents_->On(EVENTID_QG_SELECT_NOTIFY, [this](DISPPARAMS&) {
        onSelectNotify();
        return S_OK;
    });
    gridEvents_->On(EVENTID_QG_KEYDOWN, [this](DISPPARAMS& p) {
        VARIANT& overridden = com::EventArgument(p, 2);
        // Only a by-reference bool can carry the answer; with any other argument, the key is not
        // marked as taken.
        VARIANT_BOOL* answer = overridden.vt == (VT_BYREF | VT_BOOL) ? overridden.pboolVal : nullptr;
        onKeyDown(short(NumberOf(p, 0)), short(NumberOf(p, 1)), answer);
        return S_OK;
    });
    for (DISPID mouse : {kValueGridEventMouseDown, kValueGridEventMouseMove, kValueGridEventMouseUp})
        gridEvents_->On(mouse, [this, mouse](DISPPARAMS& p) {
            VARIANT arguments[] = {ShortArgument(short(NumberOf(p, 0))), ShortArgument(short(NumberOf(p, 1))),
                                   LongArgument(NumberOf(p, 2)), LongArgument(NumberOf(p, 3))};
            FireEvent(mouse, arguments);
            return S_OK;
        });
    gridEvents_->On(kValueGridEventKeyPress, [this](DISPPARAMS& p) {
        short key = short(NumberOf(p, 0));
        // A change the client makes to the key stays in the local copy and is not passed back to
        // the grid.
        VARIANT arguments[] = {ReferenceArgument(VT_I2, key)};
        FireEvent(kValueGridEventKeyPress, arguments);
        return S_OK;
    });
    gridEvents_->On(kValueGridEventKeyUp, [this](DISPPARAMS& p) {
        short key = short(NumberOf(p, 0));
        VARIANT arguments[] = {ReferenceArgument(VT_I2, key), ShortArgument(short(NumberOf(p, 1)))};
        FireEvent(kValueGridEventKeyUp, arguments);
        return S_OK;
    });
    gridEvents_->Advise(grid_);
}

void CSAValueGridControl::onSelectNotify()
{
    // The toolbar and the counter are updated before the client hears of the change.
    updateToolbar();
    updateRecordCounter();
    FireEvent(DISPID_ISAValueGridControlEvents_OnSelectionChanged);
}

void CSAValueGridControl::updateRecordCounter()
{
    if (!toolbar_)
        return;
    const BindingCallOut call(binding_);
    const RecordSelection selection = SelectionOf(grid_);
    const bool source = call.Source() != nullptr;
    // Without a source, the counter shows position 0 of 0 and not final. Otherwise the position is
    // record + 1, so no selection (-1) shows 0.
    const LONG rows = source ? binding_.RowCount(call) : 0;
    const bool final = source && binding_.ReadEverything(call);
    // The toolbar is checked again because the client may have ended the window during the reads.
    if (toolbar_ && call.Current())
        toolbar_->SetRecordText(RecordCounterText(source ? selection.record + 1 : 0, rows, final));
}

void CSAValueGridControl::onKeyDown(short keyCode, short shift, VARIANT_BOOL* overridden)
{
    UINT command = 0;
    // F5 maps to Refresh with any modifiers; the other keys map to commands only with Ctrl alone.
    if (keyCode == kKeyF5)
        command = kRefresh;
    else if (shift == kCtrlAlone)
        switch (keyCode) {
        case 'A':
            command = kSelectAll;
            break;
        case 'C':
            command = kCopy;
            break;
        case uilib::VK_END:
            command = kLast;
            break;
        case uilib::VK_HOME:
            command = kFirst;
            break;
        default:
            break;
        }
    // The command is posted rather than run, so it runs from the event loop after the grid's own
    // key handling. The count records each key command still waiting.
    if (command && window_) {
        ++keyCommandsPosted_;
        uilib::PostWindowMessage(window_, uilib::WM_COMMAND, command, kCommandOfAKey);
        if (overridden)
            *overridden = VARIANT_TRUE;
    }
    short key = keyCode;
    // The client's KeyDown event fires for every key, including those just mapped to a command.
    VARIANT arguments[] = {ReferenceArgument(VT_I2, key), ShortArgument(shift)};
    FireEvent(kValueGridEventKeyDown, arguments);
}

void CSAValueGridControl::onContextMenu(int x, int y)
{
    CComPtr<IUnknown> keepAlive(Identity());
    LONG context = qnValueGridControlContextNone;
    if (grid_ && host_) {
        const QPoint local = host_->mapFromGlobal(QPoint(x, y));
        LONG row = -1;
        grid_->FindRow(local.y(), &row);
        // Row 0 is the header; a point on no row (-1) also counts as the headers.
        context = row >= 1 ? qnValueGridControlContextOnCells : qnValueGridControlContextOnHeaders;
    }
    VARIANT_BOOL overridden = VARIANT_FALSE;
    VARIANT arguments[] = {LongArgument(x), LongArgument(y), LongArgument(context),
                           ReferenceArgument(VT_BOOL, overridden)};
    // The menu opens only when the event came back, no handler took it over, the menu is enabled,
    // the source is not reading and the window still stands.
    if (!FireEvent(DISPID_ISAValueGridControlEvents_OnContextMenu, arguments) ||
        overridden != VARIANT_FALSE || !showContextMenu_ || binding_.busy || !windowStanding())
        return;
    // The items' states as the toolbar's are (see updateToolbar).
    const uilib::CallOut call = CallOutOfControl();
    const std::optional<CommandFacts> facts = commandFacts();
    if (!facts || call.WindowEnded() || !window_)
        return;
    const Lent<CommandFacts> lent(statusFacts_, *facts);
    uilib::CPopupMenu menu;
    menu.SetResourceInstance(_res_util::ResourceManager().GetResourceInstance(LOCALE_USER_DEFAULT));
    if (menu.Load(kMenuId, 0))
        menu.Track(window_, x, y);
}

void CSAValueGridControl::onCellNotify(LONG row, LONG col, LONG notification)
{
    // Only a left-button double-click is handled; other cell notifications are ignored.
    if (notification != qgcn_LButtonDblClk)
        return;
    CComPtr<IUnknown> keepAlive(Identity());
    VARIANT arguments[] = {
        LongArgument(row > 0 ? qnValueGridControlContextOnCells : qnValueGridControlContextOnHeaders)};
    if (!FireEvent(DISPID_ISAValueGridControlEvents_OnDoubleClicked, arguments))
        return;
    // Row 0, the header, gives record -1, which opens no value window.
    const LONG record = row - 1;
    // Every answer below may come from a client that let the control go, ended its window or
    // replaced the source or the columns: the window then opens over nothing.
    const BindingCallOut call(binding_);
    if (!canZoomValue_ || !call.Source() || record < 0)
        return;
    const CComPtr<IQZXField> field = binding_.FieldOfColumn(call, col);
    LONG type = -1;
    if (!field || FAILED(field->get_type(&type)) || !call.Current())
        return;
    // Only string and memo fields open the value window.
    if (type != qzFieldValueTypeStringField && type != qzFieldValueTypeTransientMemoField &&
        type != qzFieldValueTypePersistentMemoField)
        return;
    const CComBSTR name = binding_.FieldName(call, field);
    if (!call.Current())
        return;
    const std::vector<LONG>& map = binding_.ColumnMap();
    // Applies the column map as StoredValue does, but a column outside the map gives -1 instead of
    // an error. The raw value is read without MakeShownValue.
    const LONG column = map.empty() ? col : (size_t(col) < map.size() ? map[size_t(col)] : -1);
    CComVariant value;
    // An empty value, a failed read or a stale guard opens nothing.
    if (FAILED(call.Source()->value(record, column, &value)) || value.vt == VT_EMPTY || !call.Current())
        return;
    std::optional<QString> caption;
    if (name)
        caption = QString::fromStdU16String(std::u16string(name.view()));
    // The dialog is parented to the application's active window and run modally over the control's
    // window.
    uilib::RunModal(window_,
                    std::make_unique<CShowFieldValueDialog>(QApplication::activeWindow(), caption, value),
                    [](CShowFieldValueDialog& dialog) { return dialog.DoModal(); });
}

} // namespace valuegridcontrol
