// The value-grid control hosted as a container hosts it, over the real grid control of
// Anagrid: the road a user takes through a table of 250 records, the busy refusals, the
// visible columns, selection, persistence, and the class made by Anagrid alone and
// aggregated.
#include "hosted_value_grid.h"

#include "valuegridcontrol/field_content_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
using namespace valuegridcontrol;
using namespace valuegridtest;

// Grid row 0 is the header, so record n is grid row n; 102 rows are the header, the 100 records
// read so far and one row past them, and the "+" in the counter marks a record count not yet
// known.
TEST_F(HostedValueGrid, AUserReadsTheTableScrollsToTheEndCopiesAndOpensALongField)
{
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    EXPECT_EQ(rows(), 102) << "header, the 100 records read and one more";
    EXPECT_EQ(counter_->text(), QStringLiteral("Record: 1/100+"));

    // Scrolling to the last row makes the source read its next batch.
    grid_->EnsureVisibility(101, 0);
    // Painting the grid after it is scrolled to row 101, the row past the first batch, is what
    // makes the source read its next 100 records: 200 records read gives 202 rows, the header and
    // the extra row included.
    paint();
    EXPECT_EQ(source_.Read(), 200);
    EXPECT_EQ(rows(), 202);

    // Ctrl+End reads on to the source's end; with all 250 records known there is no extra row (251
    // = header + 250), and the counter drops its "+".
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(selectedRow(), 250) << "record 250 is grid row 250";
    EXPECT_EQ(rows(), 251);
    EXPECT_EQ(counter_->text(), QStringLiteral("Record: 250/250"));

    // Clearing first means the text compared below can only come from this Ctrl+C.
    QApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    // The header, then record 250 as the spreadsheet text has it.
    CComVariant date = FixtureCell(249, 3), price = FixtureCell(249, 4);
    VariantChangeType(&date, &date, 0, VT_BSTR);
    VariantChangeType(&price, &price, 0, VT_BSTR);
    // Every cell is quoted and followed by a tab, every row ends with a newline, and the header
    // row comes first.
    const QString expected =
        QStringLiteral("\"Name\"\t\"Notes\"\t\"Units\"\t\"Installed\"\t\"Price\"\t\n\"Unit 250\"\t\"") +
        QString::fromUtf16(kMemo) + QStringLiteral("\"\t\"747\"\t\"") +
        QString::fromStdU16String(Text(date)) + QStringLiteral("\"\t\"") +
        QString::fromStdU16String(Text(price)) + QStringLiteral("\"\t\n");
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    // A double click on a memo cell shows its whole text under the field's name.
    control_->PutCurrentSelection(0, 0, 1, 5);
    paint();
    doubleClick(cellPoint(1, 1));
    // The double-click event reports the context it happened in: a cell here, the header row on
    // the second double click.
    EXPECT_EQ(doubleClicks_, (std::vector<LONG>{qnValueGridControlContextOnCells}));
    EXPECT_EQ(user_.shown, 1);
    EXPECT_EQ(user_.caption, QStringLiteral("Notes"));
    EXPECT_EQ(user_.text, QString::fromUtf16(kMemo));
    EXPECT_EQ(user_.editGrowth, QSize(100, 50));
    EXPECT_EQ(user_.closeMove, QSize(100, 50));

    // On the header: the event says so and nothing opens.
    doubleClick(cellPoint(0, 1));
    // A second double click raised a second event; the count of shown windows staying at 1 shows
    // nothing opened for the header.
    ASSERT_EQ(doubleClicks_.size(), 2u);
    EXPECT_EQ(doubleClicks_[1], qnValueGridControlContextOnHeaders);
    EXPECT_EQ(user_.shown, 1);
}

TEST_F(HostedValueGrid, ARightClickBelowTheLastRowIsOnTheHeadersAndASinkMayCancelACommand)
{
    // Three records leave empty space under the last row inside the grid window.
    LazySource few{kFixtureFields, 3, 100};
    few.cell = FixtureCell;
    ASSERT_EQ(control_->put_ValueGrid(&few), S_OK);
    paint();
    // 20 pixels above the grid window's bottom edge, in column 1's x range, is below the third
    // record.
    const QPoint below(cellPoint(1, 0).x(), gridWindow_->height() - 20);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, below, gridWindow_->mapToGlobal(below));
    QApplication::sendEvent(gridWindow_, &menu);
    EXPECT_EQ(contexts_, (std::vector<LONG>{qnValueGridControlContextOnHeaders}));
    // The menu still opens for the headers context.
    EXPECT_EQ(menus_.opened, 1);
    const QPoint onCell = cellPoint(2, 0);
    QContextMenuEvent cellMenu(QContextMenuEvent::Mouse, onCell, gridWindow_->mapToGlobal(onCell));
    QApplication::sendEvent(gridWindow_, &cellMenu);
    EXPECT_EQ(contexts_.back(), qnValueGridControlContextOnCells);

    QApplication::clipboard()->setText(QStringLiteral("before"));
    // With overrideButtons_ set, the fixture's sink cancels the command, so the clipboard keeps
    // "before"; sending the same message again with the flag off must change the clipboard.
    overrideButtons_ = true;
    uilib::SendWindowMessage(host_.ControlWindow(), uilib::WM_COMMAND, 32778, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before")) << "the sink cancelled Copy";
    overrideButtons_ = false;
    uilib::SendWindowMessage(host_.ControlWindow(), uilib::WM_COMMAND, 32778, 0);
    EXPECT_NE(QApplication::clipboard()->text(), QStringLiteral("before"));
    // The source is let go before the local one goes out of scope.
    control_->put_ValueGrid(nullptr);
}

// Only a press on a cell changes what is selected: a press past the last column or below the
// last record keeps a block and whole records as they were, and raises no OnSelectionChanged.
TEST_F(HostedValueGrid, APressPastTheCellsKeepsTheSelectionAndRaisesNothing)
{
    // Twelve records leave blank space both right of the columns and below the last record.
    LazySource few{kFixtureFields, 12, 100};
    few.cell = FixtureCell;
    ASSERT_EQ(control_->put_ValueGrid(&few), S_OK);
    paint();
    int changes = 0;
    events_.On(DISPID_ISAValueGridControlEvents_OnSelectionChanged, [&](DISPPARAMS&) {
        ++changes;
        return S_OK;
    });
    // Walks right one pixel at a time from a point in column 4 until FindCol reports no column (a
    // negative result). The last ++right runs after that call, so right ends one past the first
    // blank pixel; 8 more pixels keep the press clear of the column edge.
    int right = cellPoint(1, 4).x();
    for (LONG found = 4; found >= 0 && right < gridWindow_->width(); ++right)
        grid_->FindCol(right, &found);
    right += 8;
    // Record 12 is the last grid row; 40 pixels below its cell point is blank grid area.
    const int below = cellPoint(12, 0).y() + 40;
    ASSERT_LT(right, gridWindow_->width() - 30) << "blank area right of the last column";
    ASSERT_LT(below, gridWindow_->height() - 30) << "blank area below the last record";
    // Three columns make a block; five, every field of the fixture, make whole records.
    const struct {
        const char* what;
        LONG columns;
        QPoint press;
    } cases[] = {
        {"a block, right of the last column", 3, QPoint(right, cellPoint(9, 0).y())},
        {"a block, below the last record", 3, QPoint(cellPoint(9, 1).x(), below)},
        {"whole records, right of the last column", 5, QPoint(right, cellPoint(9, 0).y())},
        {"whole records, below the last record", 5, QPoint(cellPoint(9, 1).x(), below)},
    };
    for (const auto& c : cases) {
        // Rows 8 to 10 from column 0; the event count is reset after this so only the press is
        // counted.
        ASSERT_EQ(grid_->SetSelectedEx(8, 0, 3, c.columns), S_OK);
        changes = 0;
        // A press and then a release; the release reports no button still held, as a real release
        // does.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(
                type, QPointF(c.press), QPointF(gridWindow_->mapToGlobal(c.press)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(gridWindow_, &event);
        }
        // Starting values the getters must overwrite, so a getter that fails shows as a wrong
        // value.
        LONG row = -1, col = -1, rows = 0, cols = 0;
        grid_->get_SelectedRow(&row);
        grid_->get_SelectedCol(&col);
        grid_->get_NumSelectedRows(&rows);
        grid_->get_NumSelectedCols(&cols);
        EXPECT_EQ(row, 8) << c.what;
        EXPECT_EQ(col, 0) << c.what;
        EXPECT_EQ(rows, 3) << c.what;
        EXPECT_EQ(cols, c.columns) << c.what;
        EXPECT_EQ(changes, 0) << c.what;
    }
    control_->put_ValueGrid(nullptr);
}

// When a press moves the focus, the screen loses the frame at the old focus cell at once: after
// a left or right click, and after the Field Content window a double click opened is closed.
TEST_F(HostedValueGrid, APressMovingTheFocusTakesTheOldFrameOffTheScreen)
{
    LazySource records{kFixtureFields, 40, 100};
    records.cell = FixtureCell;
    ASSERT_EQ(control_->put_ValueGrid(&records), S_OK);
    paint();
    // The band of the first record across the window, as the screen shows it and as the
    // window would paint it now.
    QRect band;
    // FindRow maps each pixel row of the window to a grid row; the 1-pixel strips that land on
    // grid row 1 are joined into the band of the first record.
    for (int y = 0; y < gridWindow_->height(); ++y) {
        LONG row = -1;
        grid_->FindRow(y, &row);
        if (row == 1)
            band |= QRect(0, y, gridWindow_->width(), 1);
    }
    ASSERT_FALSE(band.isEmpty());
    // Grabs what the screen really shows in that band, after pending paints are processed;
    // rendered() paints the widget afresh instead. A stale focus frame shows only as a difference
    // between the two.
    const auto onScreen = [&] {
        QApplication::processEvents();
        const QPoint at = gridWindow_->mapTo(gridWindow_->window(), band.topLeft());
        return gridWindow_->screen()
            ->grabWindow(gridWindow_->window()->winId(), at.x(), at.y(), band.width(), band.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto rendered = [&] {
        return gridWindow_->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(band);
    };
    const auto press = [&](QPoint at, Qt::MouseButton button) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), QPointF(gridWindow_->mapToGlobal(at)), button,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
            QApplication::sendEvent(gridWindow_, &event);
        }
    };
    // Each case moves the focus from the first record to a cell on record 14.
    const struct {
        const char* what;
        LONG row;
        LONG col;
        int way; // 0 left click, 1 right click, 2 double click opening the Field Content window
    } cases[] = {
        {"left click", 14, 4, 0},
        {"right click", 14, 4, 1},
        {"Field Content window closed", 14, 1, 2},
    };
    for (const auto& c : cases) {
        // Ctrl+Home puts the focus back on record 1, column 0 before each case, so the frame to be
        // removed is always in the band.
        key(Qt::Key_Home, Qt::ControlModifier);
        LONG row = -1, col = -1;
        grid_->GetFocusedCell(&row, &col);
        ASSERT_EQ(row, 1) << c.what;
        ASSERT_EQ(col, 0) << c.what;
        const QImage framed = onScreen();
        // The count of Field Content windows shown before the press; only a double click may add
        // one.
        const int opened = user_.shown;
        const QPoint at = cellPoint(c.row, c.col);
        if (c.way == 2)
            doubleClick(at);
        else
            press(at, c.way == 0 ? Qt::LeftButton : Qt::RightButton);
        grid_->GetFocusedCell(&row, &col);
        ASSERT_EQ(row, c.row) << c.what;
        EXPECT_EQ(user_.shown, opened + (c.way == 2 ? 1 : 0)) << c.what;
        const QImage shown = onScreen();
        // The band differing from its framed picture proves it was repainted; matching a fresh
        // render proves no frame is left there.
        EXPECT_NE(shown, framed) << c.what << ": the old focus cell was repainted";
        EXPECT_EQ(shown, rendered()) << c.what << ": no focus frame left on the first record";
    }
    control_->put_ValueGrid(nullptr);
}

// Closes the field-content window as a user does, once it is up and holds the focus.
class FieldContentCloser : public FieldContentRunner
{
  public:
    bool byEscape = true;
    // The zero-time timer fires from inside exec's own event loop, so the close happens once the
    // window is up. Escape goes to the focused widget when there is one, otherwise to the dialog.
    int Run(CShowFieldValueDialog& dialog) override
    {
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            if (!byEscape) {
                dialog.CloseButton()->click();
                return;
            }
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog.focusWidget() ? dialog.focusWidget() : &dialog, &escape);
        });
        // exec returns only after the timer has closed the window.
        return dialog.exec();
    }
};

// The grid that had the focus before the field-content window opened has it again once the
// window closes, and the screen shows its focus frame where it was.
TEST_F(HostedValueGrid, TheFocusFrameComesBackWhenTheFieldContentWindowCloses)
{
    LazySource records{kFixtureFields, 40, 100};
    records.cell = FixtureCell;
    ASSERT_EQ(control_->put_ValueGrid(&records), S_OK);
    paint();
    // The band of record 3 across the window, which holds the focus cell.
    QRect cell;
    // The band of grid row 3 is the one the click below puts the focus frame on.
    for (int y = 0; y < gridWindow_->height(); ++y) {
        LONG row = -1;
        grid_->FindRow(y, &row);
        if (row == 3)
            cell |= QRect(0, y, gridWindow_->width(), 1);
    }
    ASSERT_FALSE(cell.isEmpty());
    const auto onScreen = [&] {
        QApplication::processEvents();
        const QPoint at = gridWindow_->mapTo(gridWindow_->window(), cell.topLeft());
        return gridWindow_->screen()
            ->grabWindow(gridWindow_->window()->winId(), at.x(), at.y(), cell.width(), cell.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    FieldContentCloser closer;
    // Field Content windows now close themselves; the fixture's own runner is put back after the
    // loop.
    FieldContentRunner::Set(&closer);
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Close");
        closer.byEscape = byEscape;
        // A click on the cell first: the frame and the selection the double click leaves.
        gridWindow_->setFocus();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const QPoint at = cellPoint(3, 1);
            QMouseEvent click(type, QPointF(at), QPointF(gridWindow_->mapToGlobal(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(gridWindow_, &click);
        }
        const QImage framed = onScreen();
        doubleClick(cellPoint(3, 1));
        QApplication::processEvents();
        // The grid has the focus again after either way of closing.
        EXPECT_TRUE(gridWindow_->hasFocus());
        EXPECT_EQ(onScreen(), framed) << "the focus frame is back on the screen";
    }
    FieldContentRunner::Set(&user_);
    control_->put_ValueGrid(nullptr);
}

TEST_F(HostedValueGrid, CallsWhileTheSourceReadsAreRefusedAsBusy)
{
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    LazySource other{kFixtureFields, 5, 5};
    struct Call {
        const char* name;
        std::function<HRESULT()> call;
    };
    const std::vector<Call> calls = {
        {"ValueGrid put", [&] { return control_->put_ValueGrid(&other); }},
        {"Refresh", [&] { return control_->Refresh(); }},
        {"CopyToClipboard", [&] { return control_->CopyToClipboard(VARIANT_FALSE); }},
        {"CopyToExcel", [&] { return control_->CopyToExcel(VARIANT_FALSE, nullptr, nullptr, nullptr); }},
        {"SelectAll", [&] { return control_->SelectAll(); }},
    };
    struct Answer {
        HRESULT hr;
        std::u16string description, source;
    };
    std::vector<Answer> answers;
    // Each call is made from inside the source's read. Its error info is taken at once, since
    // GetErrorInfo hands out the thread's last error info and clears it.
    source_.duringRead = [&] {
        for (const Call& call : calls) {
            Answer answer{call.call(), {}, {}};
            CComPtr<IErrorInfo> info;
            if (GetErrorInfo(0, &info) == S_OK && info) {
                CComBSTR description, source;
                info->GetDescription(&description);
                info->GetSource(&source);
                answer.description = description.view();
                answer.source = source.view();
            }
            answers.push_back(answer);
        }
    };
    CComVariant value;
    // Asks the source for record 150, past the 100 read. The size check below shows duringRead ran
    // exactly once, and every call inside it got an answer.
    source_.value(150, 0, &value);
    // Cleared so later reads make no more calls.
    source_.duringRead = nullptr;
    ASSERT_EQ(answers.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].name);
        // Each call is refused with the same code, description and source.
        EXPECT_EQ(answers[i].hr, HRESULT(0x80040215));
        EXPECT_EQ(answers[i].description, u"The control is busy.");
        EXPECT_EQ(answers[i].source, u"QuarzelReports10.CommonControl.ValueGridControl.1");
    }
    CComPtr<ISAValueGrid> held;
    control_->get_ValueGrid(&held);
    // The refused put left the first source in place, and nothing was registered on the other one.
    EXPECT_EQ(held.get(), static_cast<ISAValueGrid*>(&source_)) << "the refused put changed nothing";
    EXPECT_TRUE(other.listeners.empty());
    // 202 rows: the 200 records now read, the header and the row past them.
    EXPECT_EQ(rows(), 202) << "the read ended and the grid grew";
}

TEST_F(HostedValueGrid, ACopyLongerThanASheetIsRefusedBeforeAnythingIsWritten)
{
    // The header and 1,048,576 records: one row more than a sheet holds.
    LazySource huge{{{u"Id", qzFieldValueTypeInt32sField}}, 1048576, 1048576};
    ASSERT_EQ(control_->put_ValueGrid(&huge), S_OK);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The refusal comes back as an error code with error info set; the clipboard keeping "before"
    // shows nothing was written first.
    EXPECT_EQ(control_->CopyToExcel(VARIANT_FALSE, nullptr, nullptr, nullptr), HRESULT(0x800401F8));
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    CComBSTR description;
    info->GetDescription(&description);
    EXPECT_EQ(description.view(),
              u"The rows to copy and their header are more than the 1048576 rows a worksheet holds. "
              u"Nothing was copied.");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    control_->put_ValueGrid(nullptr);
}

TEST_F(HostedValueGrid, AVisibleColumnTheSourceLacksShowsItsNameAndNoValues)
{
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    CComPtr<IQZXField> units, name;
    source_.fields->get_Item(2, &units);
    source_.fields->get_Item(0, &name);
    // Units (source column 2), then a field the source lacks, then Name (source column 0), in that
    // order.
    const CComPtr<IQZXFields> visible =
        MakeFields({units, MakeField({u"Absent", qzFieldValueTypeStringField}), name});
    ASSERT_EQ(control_->put_VisibleColumns(visible), S_OK);
    paint();
    LONG cols = 0;
    grid_->get_Cols(&cols);
    EXPECT_EQ(cols, 3);
    CComPtr<IGridValueModel> model;
    grid_->get_GridValueModel(&model);
    ASSERT_TRUE(model);
    struct Cell {
        LONG row, col;
        std::u16string text;
        LONG number;
        VARTYPE type;
    };
    // Row 0 holds the field names, the absent one included; in record rows the absent column is
    // VT_EMPTY while the two real columns hold the source's values.
    const Cell cells[] = {{0, 1, u"Absent", 0, VT_BSTR},
                          {0, 2, u"Name", 0, VT_BSTR},
                          {2, 0, u"", 3, VT_I4},
                          {2, 1, u"", 0, VT_EMPTY},
                          {2, 2, u"Unit 2", 0, VT_BSTR}};
    for (const Cell& cell : cells) {
        SCOPED_TRACE(testing::Message() << cell.row << "," << cell.col);
        CComVariant value;
        model->GetGridValue(cell.row, cell.col, &value);
        ASSERT_EQ(value.vt, cell.type);
        if (value.vt == VT_BSTR)
            EXPECT_EQ(Text(value), cell.text);
        if (value.vt == VT_I4)
            EXPECT_EQ(value.lVal, cell.number);
    }

    // Record 4, counted from 0, is grid row 5.
    ASSERT_EQ(control_->PutCurrentSelection(4, 0, 1, 3), S_OK);
    EXPECT_EQ(selectedRow(), 5);
    // A record or column the grid does not show is refused, the selection and the view kept.
    for (const LONG record : {LONG(2147483646), rows() - 1, LONG(-7)}) {
        LONG scrolled = -1;
        grid_->FindRow(30, &scrolled);
        EXPECT_EQ(control_->PutCurrentSelection(record, 0, 1, 3), E_INVALIDARG) << record;
        EXPECT_EQ(selectedRow(), 5) << record;
        LONG after = -1;
        grid_->FindRow(30, &after);
        EXPECT_EQ(after, scrolled) << record;
    }
    // Column 99 is past the three visible columns.
    EXPECT_EQ(control_->PutCurrentSelection(4, 99, 1, 3), E_INVALIDARG);
    LONG record = -1, col = -1, selectedRows = 0, selectedCols = 0;
    ASSERT_EQ(control_->GetCurrentSelection(&record, &col, &selectedRows, &selectedCols), S_OK);
    // GetCurrentSelection answers in records, so it gives back the 4 that was put, not grid row 5.
    EXPECT_EQ(record, 4);
    EXPECT_EQ(selectedRows, 1);
    EXPECT_EQ(selectedCols, 3);
    // Passing no out pointers at all is refused with E_POINTER.
    EXPECT_EQ(control_->GetCurrentSelection(nullptr, nullptr, nullptr, nullptr), E_POINTER);
    // The counter numbers records from 1.
    EXPECT_EQ(counter_->text(), QStringLiteral("Record: 5/100+"));
}

TEST_F(HostedValueGrid, SavedAndLoadedItKeepsExtentAndFontButNotItsBorder)
{
    CComPtr<IFontDisp> font;
    ASSERT_EQ(control_->get_Font(&font), S_OK);
    ASSERT_TRUE(font) << "a default font is made";
    CComPtr<IFont> own;
    font.QueryInterface(own);
    // The face name is set on the control's own font object through IFont; the loaded copy must
    // report it.
    own->put_Name(CComBSTR(u"DejaVu Serif"));
    ASSERT_EQ(control_->put_BorderVisible(VARIANT_FALSE), S_OK);
    CComPtr<IOleObject> object;
    control_.QueryInterface(object);
    // OLE extents are in HIMETRIC units.
    SIZEL extent{7000, 3000};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);

    CComPtr<IStream> stream;
    ASSERT_EQ(com::CreateMemoryStream(&stream), S_OK);
    CComPtr<IPersistStreamInit> persist;
    control_.QueryInterface(persist);
    // The stream is rewound after saving so Load reads from its start.
    ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);

    CComPtr<IUnknown> made;
    ASSERT_EQ(CreateValueGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
    CComPtr<IPersistStreamInit> loaded;
    made.QueryInterface(loaded);
    ASSERT_EQ(loaded->Load(stream), S_OK);
    CComPtr<IOleObject> loadedObject;
    made.QueryInterface(loadedObject);
    SIZEL loadedExtent{};
    loadedObject->GetExtent(DVASPECT_CONTENT, &loadedExtent);
    EXPECT_EQ(loadedExtent.cx, 7000);
    EXPECT_EQ(loadedExtent.cy, 3000);
    CComPtr<ISAValueGridControl> again;
    made.QueryInterface(again);
    CComPtr<IFontDisp> loadedFont;
    again->get_Font(&loadedFont);
    CComPtr<IFont> loadedOwn;
    ASSERT_TRUE(loadedFont);
    loadedFont.QueryInterface(loadedOwn);
    CComBSTR faceName;
    loadedOwn->get_Name(&faceName);
    EXPECT_EQ(faceName.view(), u"DejaVu Serif");
    VARIANT_BOOL border = VARIANT_FALSE;
    again->get_BorderVisible(&border);
    // The border was turned off before saving, yet the loaded control shows it: the border is not
    // part of what is saved.
    EXPECT_EQ(border, VARIANT_TRUE) << "the border is not saved";
}

// Outer object of an aggregation: hands out the inner object's interfaces it was given.
class Outer final : public IUnknown
{
  public:
    // Answers every interface request with itself.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        return S_OK;
    }
    // The object lives on the stack for the whole test, so its counts are fixed values.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

TEST_F(HostedValueGrid, AnagridMakesTheControlAloneAndAggregated)
{
    CComPtr<ISAValueGridControl> alone;
    ASSERT_EQ(CoCreateInstance(CLSID_ValueGridControl, nullptr, CLSCTX_INPROC_SERVER,
                               ISAValueGridControl::iid, alone.out()),
              S_OK);
    uilib::ControlHost host;
    host.resize(400, 300);
    ASSERT_EQ(host.AttachControl(alone), S_OK);
    host.show();
    ASSERT_NE(host.ControlWindow(), nullptr);
    // The control's window holds the inner grid host under the object name "gridHost".
    EXPECT_NE(host.ControlWindow()->findChild<uilib::ControlHost*>(QStringLiteral("gridHost")), nullptr);
    host.ReleaseControl();
    alone.Release();

    Outer outer;
    CComPtr<IUnknown> inner;
    // Passing the outer object to CoCreateInstance asks for the control aggregated inside it.
    ASSERT_EQ(
        CoCreateInstance(CLSID_ValueGridControl, &outer, CLSCTX_INPROC_SERVER, IUnknown::iid, inner.out()),
        S_OK);
    CComPtr<ISAValueGridControl> aggregated;
    EXPECT_EQ(inner->QueryInterface(ISAValueGridControl::iid, aggregated.out()), S_OK);
}

// Pictures of the control over the fixture and of Field Content, in English and Italian.
// Only when TESMOCAD_SCREENSHOTS names a folder (on a real display, e.g. under xvfb-run
// with the xcb platform).
TEST_F(HostedValueGrid, Screenshots)
{
    // Runs only when the variable names a folder; the pictures go there.
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(folder);
    for (const char* locale : {"C", "it_IT.UTF-8"}) {
        // LC_ALL is set before the resource manager is set up again, so the satellite resource
        // library chosen follows this locale.
        setenv("LC_ALL", locale, 1);
        _res_util::ResourceManager().Init(nullptr, nullptr);
        HINSTANCE satellite = FindResourceDllForUserDefault(module_);
        // With no satellite for the locale, resources come from the module itself.
        _res_util::ResourceManager().Init(module_, satellite ? satellite : module_);
        const QString language = std::string(locale) == "C" ? QStringLiteral("en") : QStringLiteral("it");

        uilib::ControlHost host;
        host.resize(900, 420);
        CComPtr<IUnknown> made;
        ASSERT_EQ(CreateValueGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
        ASSERT_EQ(host.AttachControl(made), S_OK);
        host.show();
        CComPtr<ISAValueGridControl> control = host.Control<ISAValueGridControl>();
        LazySource source{kFixtureFields, 250, 100};
        source.cell = FixtureCell;
        control->put_ValueGrid(&source);
        control->PutCurrentSelection(2, 0, 3, 3);
        QApplication::processEvents();
        EXPECT_TRUE(host.grab().save(folder + "/value_grid_" + language + ".png"));

        // The window opens with caption "Notes" and the memo of the first record.
        CShowFieldValueDialog dialog(&host, QStringLiteral("Notes"), FixtureCell(0, 1));
        dialog.InitDialog();
        dialog.show();
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(folder + "/field_content_" + language + ".png"));
        dialog.hide();
        control->put_ValueGrid(nullptr);
        control.Release();
        host.ReleaseControl();
        QApplication::processEvents();
        // The resource manager is reset before FreeLibrary unloads the satellite it was set up
        // with.
        _res_util::ResourceManager().Init(nullptr, nullptr);
        if (satellite)
            FreeLibrary(satellite);
    }
    unsetenv("LC_ALL");
}

} // namespace

// A user scrolls to the last row read, and the source, reading its next batch, runs the
// event loop (as a client's source showing a message or letting events run does); the user
// typed keys meanwhile. The control is busy with that read, as it tells the calls made
// there: the keys wait for the read and then run, in the order typed.
TEST_F(HostedValueGrid, KeysTypedWhileTheSourceReadsForAScrollRunAfterTheRead)
{
    using Keys = std::vector<std::pair<int, Qt::KeyboardModifiers>>;
    // The keys typed during the read, and the grid row that must be selected once they have all
    // run.
    struct Case {
        const char* what;
        Keys keys;
        LONG selected;
    } const cases[] = {
        {"Ctrl+Home, Down", {{Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_Down, Qt::NoModifier}}, 2},
        {"Ctrl+End", {{Qt::Key_End, Qt::ControlModifier}}, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts over with only the first 100 records read and the selection on grid row
        // 1.
        source_.Reset(100);
        ASSERT_EQ(control_->put_ValueGrid(nullptr), S_OK);
        ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
        bool typed = false;
        LONG selectedInRead = -1;
        source_.duringRead = [&] {
            // The key events are posted only on the first read; later reads during Ctrl+End pass
            // straight through.
            if (typed)
                return;
            typed = true;
            for (const auto& [qtKey, modifiers] : c.keys) {
                QCoreApplication::postEvent(gridWindow_, new QKeyEvent(QEvent::KeyPress, qtKey, modifiers));
                QCoreApplication::postEvent(gridWindow_, new QKeyEvent(QEvent::KeyRelease, qtKey, modifiers));
            }
            // Processing events inside the read is where the keys would run if the control did not
            // hold them; the row selected then must still be 1.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            selectedInRead = selectedRow();
        };
        // Scrolling to row 101 and painting triggers the read that runs duringRead.
        grid_->EnsureVisibility(101, 0);
        paint();
        source_.duringRead = nullptr;
        // With the read over, the held keys run here: Ctrl+Home then Down gives row 2, and
        // Ctrl+End reads to record 250.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(typed);
        EXPECT_EQ(selectedInRead, 1) << "no key ran inside the read";
        EXPECT_EQ(selectedRow(), c.selected) << "the keys ran after the read";
    }
}

// Keys typed quickly behind a shortcut: its command is posted, and the keys after it reach
// the control before it runs. No long work runs for an Escape among them to stop: it is a
// key like the others, drops none typed before it, and every key runs in the order typed.
TEST_F(HostedValueGrid, EscapeTypedBehindAShortcutDropsNoKeyTypedBeforeIt)
{
    using Keys = std::vector<std::pair<int, Qt::KeyboardModifiers>>;
    // Named once so the case table below stays short.
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    struct Case {
        const char* what;
        Keys keys;
        LONG selected;
    } const cases[] = {
        {"Ctrl+Home, Down, Escape", {{Qt::Key_Home, ctrl}, {Qt::Key_Down, none}, {Qt::Key_Escape, none}}, 2},
        {"Ctrl+Home, Escape, Down", {{Qt::Key_Home, ctrl}, {Qt::Key_Escape, none}, {Qt::Key_Down, none}}, 2},
        {"Ctrl+End, Up, Escape, Up",
         {{Qt::Key_End, ctrl}, {Qt::Key_Up, none}, {Qt::Key_Escape, none}, {Qt::Key_Up, none}},
         248},
        {"Ctrl+Home, Escape, Ctrl+End",
         {{Qt::Key_Home, ctrl}, {Qt::Key_Escape, none}, {Qt::Key_End, ctrl}},
         250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source_.Reset(100);
        ASSERT_EQ(control_->put_ValueGrid(nullptr), S_OK);
        ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
        // Two Downs move the selection from row 1 to row 3, so a Ctrl+Home that ran changes what
        // is selected.
        key(Qt::Key_Down, none);
        key(Qt::Key_Down, none);
        ASSERT_GT(selectedRow(), 2);
        // All the keys are posted before any runs, as keys typed quickly arrive.
        for (const auto& [qtKey, modifiers] : c.keys) {
            QCoreApplication::postEvent(gridWindow_, new QKeyEvent(QEvent::KeyPress, qtKey, modifiers));
            QCoreApplication::postEvent(gridWindow_, new QKeyEvent(QEvent::KeyRelease, qtKey, modifiers));
        }
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        // Each Escape is a key like the others: Home then Down gives 2 either side of an Escape,
        // End then two Ups gives 248, and Home, Escape, End gives 250.
        EXPECT_EQ(selectedRow(), c.selected);
    }
}
