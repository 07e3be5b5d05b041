// The value-grid control in a form of the client's own, over a source that reads its records
// in batches; inside the read of a record's value the client shows a box or runs the event
// loop and changes what the copy reads, while the user types and clicks. A copy that answers
// S_OK put every record on the clipboard; one that stopped left it as it was.
#include "value_grid_form.h"

#include "gridcontrol/tests/client_loop.h"

#include <QClipboard>

#include <functional>
#include <string>

namespace hostwalk
{
namespace
{

// Passed to ValueGridForm, which builds the source of kRecords records read kBatch at a time.
constexpr LONG kRecords = 4000, kBatch = 100;

enum class CopyAct {
    Refresh,
    OtherSource,
    NestedCopy,
    SelectionChanged,
    BoxWithCtrlC,
    LoopWithClick,
    CloseForm
};

const char* Name(CopyAct a)
{
    const char* names[] = {"Refresh",      "OtherSource",   "NestedCopy", "SelectionChanged",
                           "BoxWithCtrlC", "LoopWithClick", "CloseForm"};
    return names[int(a)];
}

struct CopyCase {
    CopyAct act;
    bool selectionOnly;
};

class ValueGridCopy : public ValueGridForm, public ::testing::WithParamInterface<CopyCase>
{
  protected:
    ValueGridCopy() : ValueGridForm(kRecords, kBatch) {}
    // Runs inside the read of record kRecords / 2 during CopyToClipboard. The window is looked up
    // once, before the act.
    void Do(CopyAct act)
    {
        QWidget* window = form->Open() ? form->host->ControlWindow() : nullptr;
        switch (act) {
        case CopyAct::Refresh:
            clientloop::RunEventLoop();
            source.Refresh();
            break;
        case CopyAct::OtherSource:
            clientloop::RunEventLoop();
            control->put_ValueGrid(&other);
            break;
        case CopyAct::NestedCopy:
            // A second full copy started inside the first one, with no event loop; its result is
            // kept in `nested`.
            nested = control->CopyToClipboard(VARIANT_FALSE);
            break;
        case CopyAct::SelectionChanged:
            clientloop::RunEventLoop();
            control->PutCurrentSelection(0, 0, 1, 1);
            break;
        case CopyAct::BoxWithCtrlC:
            // The closure captured the window before the box was shown and types only if that
            // window existed then.
            clientloop::ShowBox([window] {
                if (window)
                    clientloop::Type(Qt::Key_C, Qt::ControlModifier);
            });
            break;
        case CopyAct::LoopWithClick:
            clientloop::RunEventLoop([window] {
                if (window) {
                    clientloop::Press(*window, QPoint(60, 60));
                    clientloop::Release(*window, QPoint(60, 60));
                }
            });
            break;
        case CopyAct::CloseForm:
            clientloop::RunEventLoop();
            form->Close();
            break;
        }
    }

    // Stays E_UNEXPECTED unless NestedCopy ran.
    HRESULT nested = E_UNEXPECTED;
};

// The lines of the clipboard that carry a record, in order.
std::vector<QString> RecordLines()
{
    // For example, a clipboard line "\"R7\"\t21\t\r" becomes "R7\t21". Lines starting with "Name"
    // are dropped as the header.
    std::vector<QString> lines;
    for (const QString& line :
         QApplication::clipboard()->text().split(QStringLiteral("\n"), Qt::SkipEmptyParts)) {
        QString l = line;
        l.remove(QLatin1Char('\r'));
        l.remove(QLatin1Char('"'));
        while (l.endsWith(QLatin1Char('\t')))
            l.chop(1);
        if (!l.startsWith(QStringLiteral("Name")))
            lines.push_back(l);
    }
    return lines;
}

TEST_P(ValueGridCopy, ACopyThatSaysSOkHoldsEveryRecord)
{
    const CopyCase c = GetParam();
    // The selection case selects everything first, so both variants must yield every record.
    if (c.selectionOnly)
        ASSERT_EQ(control->SelectAll(), S_OK);
    bool acted = false;
    // std::exchange returns the old flag and sets it, so Do runs once, at row 2000.
    source.cell = [&](LONG row, LONG column) {
        if (row == kRecords / 2 && !std::exchange(acted, true))
            Do(c.act);
        return Record(row, column);
    };
    // The clipboard is seeded with "before" so that a stopped copy can be told apart from one that
    // wrote.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const HRESULT hr =
        control ? control->CopyToClipboard(c.selectionOnly ? VARIANT_TRUE : VARIANT_FALSE) : E_FAIL;
    ASSERT_TRUE(acted) << "the copy read no batch where the client acts";
    // The plain record function is restored before any further reads.
    source.cell = Record;
    if (hr == S_OK) {
        const std::vector<QString> lines = RecordLines();
        // A successful copy must hold exactly 4000 record lines, each of the form "R<row>\t<row ×
        // 3>"; row 7, for example, must read "R7\t21".
        ASSERT_EQ(lines.size(), size_t(kRecords)) << "S_OK over a partial copy";
        for (LONG row = 0; row < kRecords; ++row)
            ASSERT_EQ(lines[row], QStringLiteral("R%1\t%2").arg(row).arg(row * 3)) << "record " << row;
    } else {
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"))
            << "a stopped copy changed the clipboard";
    }
    Settle();
    // After CloseForm the control is gone and nothing more is checked.
    if (!form->Open() || !control)
        return;
    LONG row = 0, col = 0, rows = 0, cols = 0;
    EXPECT_EQ(control->GetCurrentSelection(&row, &col, &rows, &cols), S_OK) << "the control still answers";
    if (QWidget* window = form->host->ControlWindow())
        EXPECT_EQ(ScreenBesideFullRepaint(*window), 0)
            << "pixels the screen shows otherwise than a full repaint";
}

// 7 acts × 2 scopes give 14 cases, named for example "NestedCopy_Selection".
std::vector<CopyCase> AllCopyCases()
{
    std::vector<CopyCase> cases;
    for (CopyAct act :
         {CopyAct::Refresh, CopyAct::OtherSource, CopyAct::NestedCopy, CopyAct::SelectionChanged,
          CopyAct::BoxWithCtrlC, CopyAct::LoopWithClick, CopyAct::CloseForm})
        for (bool selectionOnly : {false, true})
            cases.push_back({act, selectionOnly});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryClientAction, ValueGridCopy, ::testing::ValuesIn(AllCopyCases()),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                             return std::string(Name(info.param.act)) +
                                    (info.param.selectionOnly ? "_Selection" : "_All");
                         });

} // namespace
} // namespace hostwalk
