#include "value_grid_control.h"

#include "control_errors.h"
#include "long_work_progress.h"
#include "value_grid_forwarders.h"
#include "value_grid_texts.h"

#include "uilib/clipboard/clipboard_data_helper.h"
#include "uilib/font_copy.h"
#include "uilib/gdi/device.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/client_query.h"
#include "com/runtime.h"

#include <QApplication>

namespace valuegridcontrol
{
namespace
{
// Hands out an object held, with one reference more.
template <class I> HRESULT HandOut(I* held, I** out)
{
    if (!out)
        return E_POINTER;
    *out = held;
    if (held)
        held->AddRef();
    return S_OK;
}

// The standard font property page.
constexpr CLSID kFontPropertyPage = com::Guid("{7EBDAAE0-8120-11CF-899F-00AA00688B10}");
constexpr uilib::PersistedProperty kProperties[] = {{u"Font", kDispidFont, VT_DISPATCH, &kFontPropertyPage}};
const uilib::ControlClass kValueGridControlClass{CLSID_ValueGridControl, DIID__ISAValueGridControlEvents,
                                                 kProperties, SIZEL{5080, 5080}};
} // namespace

CSAValueGridControl::CSAValueGridControl() : ControlBase(kValueGridControlClass)
{
    // Copy To Excel is offered only where the spreadsheet program is registered.
    CLSID spreadsheet{};
    spreadsheetAvailable_ = SUCCEEDED(CLSIDFromProgID(u"Excel.Application", &spreadsheet));
}

CSAValueGridControl::~CSAValueGridControl() = default;

HRESULT CSAValueGridControl::FinalConstruct()
{
    model_.Attach(
        MakeForwarder<ModelForwarder>(static_cast<IGridValueModel*>(this), static_cast<StoredValues*>(this)));
    listener_.Attach(MakeForwarder<ListenerForwarder>(static_cast<ISAValueGridListener*>(this)));
    if (!model_ || !listener_)
        return E_OUTOFMEMORY;
    makeDefaultFont();
    return S_OK;
}

void CSAValueGridControl::FinalRelease()
{
    if (window_)
        window_->Detach();
    if (gridEvents_)
        gridEvents_->Unadvise();
    binding_.Clear(listener_);
    if (model_)
        model_->Cut();
    if (listener_)
        listener_->Cut();
}

void CSAValueGridControl::makeDefaultFont()
{
    if (font_)
        return;
    try {
        defaultFont_.CreateDefault();
    } catch (...) {
        return;
    }
    if (IFont* font = defaultFont_.Font())
        font->QueryInterface(IFontDisp::iid, font_.out());
}

HRESULT CSAValueGridControl::OnDraw(HDC, const RECTL&)
{
    // The window's children cover it.
    return S_OK;
}

// ---- font and border

HRESULT CSAValueGridControl::putref_Font(IFontDisp* pFont)
{
    font_ = pFont;
    fontChanged();
    return S_OK;
}

HRESULT CSAValueGridControl::put_Font(IFontDisp* pFont)
{
    CComPtr<IFontDisp> copy;
    CopyFontDisp(pFont, &copy);
    font_ = copy;
    fontChanged();
    return S_OK;
}

HRESULT CSAValueGridControl::get_Font(IFontDisp** ppFont)
{
    return HandOut(font_.get(), ppFont);
}

void CSAValueGridControl::fontChanged()
{
    FireOnChanged(kDispidFont);
    if (window_)
        window_->RecalcFrame();
    FireViewChange();
}

HRESULT CSAValueGridControl::put_BorderVisible(VARIANT_BOOL vbool)
{
    borderVisible_ = vbool != VARIANT_FALSE;
    FireOnChanged(kDispidBorderVisible);
    if (window_)
        window_->RecalcFrame();
    FireViewChange();
    return S_OK;
}

HRESULT CSAValueGridControl::get_BorderVisible(VARIANT_BOOL* pbool)
{
    return pbool ? (*pbool = borderVisible_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

void CSAValueGridControl::applyFontToChildren()
{
    makeDefaultFont();
    CComPtr<IFont> font;
    HFONT handle = 0;
    if (const CComPtr<IFontDisp> held = font_) {
        // A font put by reference is the client's: asking it runs the client's code.
        const uilib::CallOut call = CallOutOfControl();
        if (SUCCEEDED(com::QueryClient(held.get(), font)))
            font->get_hFont(&handle);
        if (call.WindowEnded())
            return;
    }
    if (!handle || !window_)
        return;
    const QFont qfont = uilib::FontFromHandle(handle);
    for (QObject* child : window_->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setFont(qfont);
}

// ---- source and columns

bool CSAValueGridControl::busyRefusal(HRESULT* result) const
{
    if (!binding_.busy)
        return false;
    *result = ReportControlError(IDS_CONTROL_BUSY);
    return true;
}

HRESULT CSAValueGridControl::get_ValueGrid(ISAValueGrid** pVal)
{
    return HandOut(binding_.Source(), pVal);
}

HRESULT CSAValueGridControl::put_ValueGrid(ISAValueGrid* newVal)
{
    HRESULT refused = S_OK;
    if (busyRefusal(&refused))
        return refused;
    const HRESULT hr = binding_.SetSource(newVal, listener_);
    // The client set the source or the columns again inside the change: its own change
    // stands, over a grid it has reloaded.
    if (hr == S_FALSE)
        return S_OK;
    reload(true);
    return hr;
}

HRESULT CSAValueGridControl::get_VisibleColumns(IQZXFields** pVal)
{
    return HandOut(binding_.VisibleColumns(), pVal);
}

HRESULT CSAValueGridControl::put_VisibleColumns(IQZXFields* newVal)
{
    if (!binding_.SetVisibleColumns(CallOutOfControl(), newVal))
        return S_OK;
    const HRESULT hr = binding_.RebuildColumnMap();
    // The client's own change inside the rebuild stands (see put_ValueGrid).
    if (hr == S_FALSE)
        return S_OK;
    reload(true);
    return hr;
}

HRESULT CSAValueGridControl::get_FieldDisplayNameType(LONG* pVal)
{
    return pVal ? (*pVal = binding_.DisplayNameType(), S_OK) : E_POINTER;
}

HRESULT CSAValueGridControl::put_FieldDisplayNameType(LONG newVal)
{
    if (newVal == binding_.DisplayNameType())
        return S_OK;
    binding_.SetDisplayNameType(newVal);
    LONG rows = 0, cols = 0;
    if (grid_ && SUCCEEDED(grid_->get_Rows(&rows)) && SUCCEEDED(grid_->get_Cols(&cols)) && rows > 0 &&
        cols > 0)
        grid_->InvalidateBlock(0, 0, 1, cols, qgia_SetDeferred);
    return S_OK;
}

bool CSAValueGridControl::readToEnd()
{
    if (!binding_.Source() || binding_.ReadEverything())
        return true;
    // Portion by portion, so that the progress window can show the count and Escape can
    // stop between two portions.
    // The progress window runs events: the control and its windows stay alive through them,
    // and a window closed meanwhile lets the source go, which ends the reading.
    const BindingCallOut call(binding_);
    const LongWorkScope scope(longWork_);
    LongWorkProgress progress(window_.data(),
                              LoadText(IDS_READING_RECORDS).value_or(QStringLiteral("Reading...")),
                              LoadText(IDS_CANCEL).value_or(QStringLiteral("Cancel")), 0);
    readingToEnd_ = true;
    bool finished = true;
    for (LONG before = -1; !binding_.ReadEverything(call);) {
        const LONG read = binding_.RowCount(call);
        if (!progress.Step(read) || !call.Current()) {
            finished = false;
            break;
        }
        if (read == before) {
            // A source that did not read on for the next row is asked for everything.
            binding_.ReadToEnd(call);
            break;
        }
        before = read;
        CComVariant ignored;
        call.Source()->value(read, 0, &ignored);
    }
    readingToEnd_ = false;
    binding_.busy = false;
    // Also after a stop: the rows read so far join the grid, its selection stays.
    followSource();
    // Keys typed into work a client started wait for its end.
    if (heldKeys_)
        heldKeys_->ReleaseLater();
    // A client that ended the window or dropped or replaced the source meanwhile leaves
    // nothing to go on with: the command stops there.
    return finished && grid_ && call.Current();
}

HRESULT CSAValueGridControl::copyBlock(bool selectionOnly, const std::function<HRESULT(ISAValueGrid*)>& copy)
{
    // One guard for the whole copy: every value is read through it, so a client that replaces
    // or drops the source, or ends the window, anywhere in the copy (a read, the progress
    // window's events) stops it there. Read on, it would copy rows of another source, or none.
    const BindingCallOut call(binding_);
    // A refresh the source told of meanwhile stops it too: the records copied after it would be
    // of another reading than those before.
    const auto whole = [&call] { return call.Current() && call.SameReading(); };
    if (!selectionOnly && !readToEnd())
        return whole() ? E_ABORT : ReportControlError(IDS_COPY_STOPPED);
    const GridBlock block = CopyBlock(grid_, binding_, selectionOnly);
    if (!whole())
        return ReportControlError(IDS_COPY_STOPPED);
    // An empty selection has nothing to copy: the clipboard and the sheet stay as they were,
    // and the caller learns that nothing was copied.
    if (selectionOnly && grid_ && (block.rows <= 0 || block.cols <= 0))
        return ReportControlError(IDS_NOTHING_SELECTED_TO_COPY);
    const LongWorkScope scope(longWork_);
    LongWorkProgress progress(window_.data(),
                              LoadText(IDS_COPYING_RECORDS).value_or(QStringLiteral("Copying...")),
                              LoadText(IDS_CANCEL).value_or(QStringLiteral("Cancel")), block.rows);
    // The copy reads the values as stored: what the grid shows in their place (an error's
    // text) is not the value. The source lends the copy its rows straight (SourceRowsOf):
    // those calls of it run inside this call out of the control, as every other one does.
    const auto goOn = [&](LONG row) -> HRESULT {
        if (!progress.Step(row))
            return E_ABORT;
        return whole() ? S_OK : ReportControlError(IDS_COPY_STOPPED);
    };
    const auto readStored = [&](LONG row, LONG col, VARIANT* value) -> HRESULT {
        const HRESULT hr = binding_.StoredValue(call, row, col, value);
        return whole() ? hr : ReportControlError(IDS_COPY_STOPPED);
    };
    const CComPtr<ISAValueGrid> view =
        MakeGridBlockView(model_, block, goOn, binding_.SourceRowsOf(call.Guard(), block), readStored);
    if (!view)
        return E_OUTOFMEMORY;
    binding_.busy = true;
    HRESULT hr = copy(view);
    binding_.busy = false;
    // A change in the last read leaves nothing more to stop, but the copy is not the grid's.
    if (SUCCEEDED(hr) && !whole())
        hr = ReportControlError(IDS_COPY_STOPPED);
    if (heldKeys_)
        heldKeys_->ReleaseLater();
    return hr;
}

void CSAValueGridControl::reload(bool full)
{
    ReloadGrid(grid_, binding_, full);
    updateToolbar();
    // The counts change with every portion read, also when the selection does not.
    updateRecordCounter();
}

// ---- operations

HRESULT CSAValueGridControl::Refresh()
{
    HRESULT refused = S_OK;
    if (busyRefusal(&refused))
        return refused;
    const BindingCallOut call(binding_);
    return call.Source() ? call.Source()->Refresh() : S_OK;
}

HRESULT CSAValueGridControl::CopyToClipboard(VARIANT_BOOL vbSelectionOnly)
{
    HRESULT refused = S_OK;
    if (busyRefusal(&refused))
        return refused;
    return copyBlock(vbSelectionOnly != VARIANT_FALSE,
                     [](ISAValueGrid* view) { return CopyValueGridToClipboard(view); });
}

HRESULT CSAValueGridControl::CopyToExcel(VARIANT_BOOL vbSelectionOnly, IDispatch* pdispWorkbook,
                                         BSTR bstrXLSWorksheet, BSTR bstrXLSRange)
{
    HRESULT refused = S_OK;
    if (busyRefusal(&refused))
        return refused;
    return copyBlock(vbSelectionOnly != VARIANT_FALSE, [&](ISAValueGrid* view) {
        LONG rows = 0;
        view->RowCount(&rows);
        // A sheet holds the header and 1,048,575 rows below it: a longer copy would lose
        // rows, so it is refused before anything is written.
        if (rows + 1 > kSheetRowLimit)
            return ReportControlError(IDS_TOO_MANY_ROWS_FOR_SHEET);
        return CopyValueGridAndStartExcel(view, pdispWorkbook, bstrXLSWorksheet, bstrXLSRange);
    });
}

HRESULT CSAValueGridControl::SelectAll()
{
    HRESULT refused = S_OK;
    if (busyRefusal(&refused))
        return refused;
    if (!grid_ || !binding_.Source())
        return S_OK;
    if (!readToEnd())
        return E_ABORT;
    const BindingCallOut call(binding_);
    LONG rows = 0;
    grid_->get_Rows(&rows);
    const LONG last = binding_.LastRecord(call, rows);
    const LONG columns = binding_.ShownColumnCount(call);
    // The client's change meanwhile leaves nothing of this selection to make.
    if (!call.Current())
        return E_ABORT;
    SelectRecords(grid_, 0, 0, last + 1, columns);
    return S_OK;
}

// ---- toolbar and options

HRESULT CSAValueGridControl::put_ShowToolbar(VARIANT_BOOL newVal)
{
    showToolbar_ = newVal != VARIANT_FALSE;
    if (window_) {
        if (toolbar_)
            toolbar_->setVisible(showToolbar_);
        layout();
    }
    return S_OK;
}

HRESULT CSAValueGridControl::get_ShowToolbar(VARIANT_BOOL* pVal)
{
    return pVal ? (*pVal = showToolbar_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

HRESULT CSAValueGridControl::ShowToolbarButton(LONG buttonID, VARIANT_BOOL vbShow)
{
    const UINT command = CommandOfButton(buttonID);
    if (command && toolbar_)
        toolbar_->ShowButton(command, vbShow != VARIANT_FALSE);
    return S_OK;
}

HRESULT CSAValueGridControl::put_ShowContextMenu(VARIANT_BOOL newVal)
{
    showContextMenu_ = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT CSAValueGridControl::get_ShowContextMenu(VARIANT_BOOL* pVal)
{
    return pVal ? (*pVal = showContextMenu_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

HRESULT CSAValueGridControl::put_CanZoomValue(VARIANT_BOOL newVal)
{
    canZoomValue_ = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT CSAValueGridControl::get_CanZoomValue(VARIANT_BOOL* pVal)
{
    return pVal ? (*pVal = canZoomValue_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

// ---- selection

HRESULT CSAValueGridControl::GetCurrentSelection(LONG* plRow, LONG* plCol, LONG* plRowCount, LONG* plColCount)
{
    if (!plRow && !plCol && !plRowCount && !plColCount)
        return E_POINTER;
    RecordSelection selection;
    if (grid_)
        selection = SelectionOf(grid_);
    else
        selection.record = 0;
    if (plRow)
        *plRow = selection.record;
    if (plCol)
        *plCol = selection.col;
    if (plRowCount)
        *plRowCount = selection.rows;
    if (plColCount)
        *plColCount = selection.cols;
    return S_OK;
}

HRESULT CSAValueGridControl::PutCurrentSelection(LONG lRow, LONG lCol, LONG lRowCount, LONG lColCount)
{
    return SelectRecords(grid_, lRow, lCol, lRowCount, lColCount);
}

HRESULT CSAValueGridControl::setEventBit(LONG bit, VARIANT_BOOL on)
{
    if (!grid_)
        return E_POINTER;
    LONG mask = 0;
    grid_->get_WindowsEventMask(&mask);
    return grid_->put_WindowsEventMask(on != VARIANT_FALSE ? (mask | bit) : (mask & ~bit));
}

HRESULT CSAValueGridControl::eventBit(LONG bit, VARIANT_BOOL* on)
{
    if (!grid_ || !on)
        return E_POINTER;
    LONG mask = 0;
    const HRESULT hr = grid_->get_WindowsEventMask(&mask);
    *on = (mask & bit) ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}

HRESULT CSAValueGridControl::put_EnableMouseEvents(VARIANT_BOOL newVal)
{
    return setEventBit(qgwem_MouseEvents, newVal);
}

HRESULT CSAValueGridControl::get_EnableMouseEvents(VARIANT_BOOL* pVal)
{
    return eventBit(qgwem_MouseEvents, pVal);
}

HRESULT CSAValueGridControl::put_EnableKeyEvents(VARIANT_BOOL newVal)
{
    return setEventBit(qgwem_KeyEvents, newVal);
}

HRESULT CSAValueGridControl::get_EnableKeyEvents(VARIANT_BOOL* pVal)
{
    return eventBit(qgwem_KeyEvents, pVal);
}

// ---- value model and listener

HRESULT CSAValueGridControl::GetGridValue(LONG lRow, LONG lCol, VARIANT* pVal)
{
    return pullValue(lRow, lCol, pVal, &ValueGridBinding::GridValue);
}

HRESULT CSAValueGridControl::GetStoredValue(LONG row, LONG col, VARIANT* value)
{
    return pullValue(row, col, value, &ValueGridBinding::StoredValue);
}

HRESULT CSAValueGridControl::pullValue(LONG row, LONG col, VARIANT* value,
                                       HRESULT (ValueGridBinding::*read)(LONG, LONG, VARIANT*) const)
{
    // The grid asks while it paints; a source that reads on from here must not take rows
    // away from the grid under that paint.
    const bool outermost = !pullingValue_;
    pullingValue_ = true;
    const HRESULT hr = (binding_.*read)(row, col, value);
    if (outermost)
        pullingValue_ = false;
    return hr;
}

HRESULT CSAValueGridControl::OnValueReading()
{
    binding_.busy = true;
    if (!readingToEnd_)
        updateToolbar();
    return S_OK;
}

HRESULT CSAValueGridControl::OnValueRefreshing()
{
    binding_.SourceRefreshing();
    return OnValueReading();
}

HRESULT CSAValueGridControl::OnValueRefreshed()
{
    binding_.busy = false;
    // Keys typed during the source's read run after it.
    if (heldKeys_)
        heldKeys_->ReleaseLater();
    binding_.reloadPending = true;
    updateToolbar();
    return S_OK;
}

HRESULT CSAValueGridControl::OnValueRead()
{
    binding_.busy = false;
    if (readingToEnd_) {
        // Still reading: the grid follows once, when the end is reached.
        binding_.busy = true;
        return S_OK;
    }
    // Keys typed during the source's read run after it.
    if (heldKeys_)
        heldKeys_->ReleaseLater();
    updateToolbar();
    LONG rows = 0;
    if (grid_)
        grid_->get_Rows(&rows);
    const LONG shown = binding_.RowCount() + (binding_.ReadEverything() ? 0 : 1) + 1;
    if (pullingValue_ && rows > shown) {
        // The end was found while the grid paints: its row after the last record goes once
        // the paint is over.
        if (!followQueued_ && window_) {
            followQueued_ = true;
            CComPtr<IUnknown> keepAlive(Identity());
            QMetaObject::invokeMethod(
                window_.data(),
                [this, keepAlive] {
                    followQueued_ = false;
                    followSource();
                },
                Qt::QueuedConnection);
        }
        return S_OK;
    }
    followSource();
    return S_OK;
}

void CSAValueGridControl::followSource()
{
    if (binding_.reloadPending) {
        binding_.reloadPending = false;
        // A client that changed the source or the columns inside the rebuild has reloaded.
        if (binding_.RebuildColumnMap() != S_FALSE)
            reload(true);
    } else {
        reload(false);
    }
}

HRESULT CreateValueGridControl(IUnknown* outer, REFIID iid, void** object)
{
    return com::Create<CSAValueGridControl>(outer, iid, object);
}

} // namespace valuegridcontrol
