// The value-grid control's Copy To Excel in a form of the client's own, by the call and from
// its toolbar, over a source that reads its records in batches; inside the read of a record's
// value the client shows a box or runs the event loop and changes what the copy reads, while
// the user types and clicks. A copy that answers S_OK opened one workbook holding every record;
// one that stopped opened none and said why.
#include "value_grid_form.h"

#include "excelopener/tests/recording_opener.h"
#include "gridcontrol/tests/client_loop.h"

#include "forms/testing.h"
#include "uilib/command_status.h"
#include "uilib/desktop_opener.h"

#include "com/error_info.h"

#include <QProcess>
#include <QToolBar>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace hostwalk::excelwalk
{

// 3000 records read 100 at a time make 30 batches, and the client acts inside the read of row
// 1500, which is the first row of the 16th batch.
constexpr LONG kRecords = 3000, kBatch = 100;
constexpr int kCopyToExcel = 32779; // the toolbar's command

// The rows of the workbook's first sheet that hold a value.
int WorkbookRows(const std::string& path)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile, re\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "s = z.read('xl/worksheets/sheet1.xml').decode()\n"
                                 "print(len(re.findall(r'<row[ >]', s)))\n"),
                  QString::fromStdString(path)});
    // It waits up to 60 seconds and gives -1 on a timeout or a nonzero exit; output that is no
    // number reads as 0 through toInt, so neither can equal kRecords + 1.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return -1;
    return reader.readAllStandardOutput().trimmed().toInt();
}

enum class ExcelAct { Refresh, OtherSource, SelectionChanged, BoxWithKeys, LoopWithClick, CloseForm };
enum class Path { CallAll, CallSelection, Toolbar };

// The array is indexed by the enum's value, so it must keep the order of ExcelAct's enumerators;
// these names build the test instances' names.
const char* Name(ExcelAct a)
{
    const char* names[] = {"Refresh",     "OtherSource",   "SelectionChanged",
                           "BoxWithKeys", "LoopWithClick", "CloseForm"};
    return names[int(a)];
}
const char* Name(Path p)
{
    const char* names[] = {"CallAll", "CallSelection", "Toolbar"};
    return names[int(p)];
}

struct ExcelCase {
    ExcelAct act;
    Path path;
};

class ValueGridExcel : public ValueGridForm, public ::testing::WithParamInterface<ExcelCase>
{
  protected:
    // The true asks ValueGridForm for the toolbar, which the Toolbar path clicks.
    ValueGridExcel() : ValueGridForm(kRecords, kBatch, true) {}
    // This runs inside ValueGridForm::SetUp before the form is made, so the toolbar built then
    // offers what is registered here; a failed ASSERT stops SetUp before the form.
    void BeforeTheForm() override
    {
        ASSERT_NE(LoadRegisteredModule(SHEET_SERVER), nullptr);
        // The test's RecordingOpener is registered as the class object for CLSID_DesktopOpener, so
        // a workbook the copy opens lands in desktop.opened; cookie_ lets TearDown revoke it.
        ASSERT_EQ(CoRegisterClassObject(CLSID_DesktopOpener, static_cast<IClassFactory*>(&desktop),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
        // Each process gets a folder named by its id, made the TMPDIR for the test so that
        // whatever is put under it goes with remove_all in TearDown.
        temporary_ = std::filesystem::temp_directory_path() / ("host_walk_excel_" + std::to_string(getpid()));
        std::filesystem::create_directories(temporary_);
        if (const char* previous = std::getenv("TMPDIR"))
            previousTemp_ = previous;
        setenv("TMPDIR", temporary_.c_str(), 1);
    }
    void TearDown() override
    {
        CoRevokeClassObject(cookie_);
        // TMPDIR is restored as it was found: unset when it had no value before, otherwise set
        // back to the old value.
        if (previousTemp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", previousTemp_.c_str(), 1);
        std::filesystem::remove_all(temporary_);
        // The base TearDown runs last, after the registration and TMPDIR are undone.
        ValueGridForm::TearDown();
    }
    void Do(ExcelAct act)
    {
        // The window is taken once, before the act; with the form closed it is null, and the key
        // and click lambdas then do nothing.
        QWidget* window = form->Open() ? form->host->ControlWindow() : nullptr;
        switch (act) {
        case ExcelAct::Refresh:
            // Each act that changes the data first runs the event loop, so pending events are
            // handled inside the read of the value.
            clientloop::RunEventLoop();
            source.Refresh();
            break;
        case ExcelAct::OtherSource:
            clientloop::RunEventLoop();
            control->put_ValueGrid(&other);
            break;
        case ExcelAct::SelectionChanged:
            clientloop::RunEventLoop();
            control->PutCurrentSelection(0, 0, 1, 1);
            break;
        case ExcelAct::BoxWithKeys:
            clientloop::ShowBox([window] {
                if (window) {
                    clientloop::Type(Qt::Key_Home, Qt::ControlModifier);
                    clientloop::Type(Qt::Key_Down);
                }
            });
            break;
        case ExcelAct::LoopWithClick:
            clientloop::RunEventLoop([window] {
                if (window) {
                    clientloop::Press(*window, QPoint(60, 60));
                    clientloop::Release(*window, QPoint(60, 60));
                }
            });
            break;
        case ExcelAct::CloseForm:
            clientloop::RunEventLoop();
            // This drops the test's own reference before closing; the call path holds another in
            // `calling`, so the control outlives its running CopyToExcel.
            control.Release();
            form->Close();
            break;
        }
    }
    // The user clicks the toolbar's Copy To Excel; false when it has no such button.
    bool ClickCopyToExcel()
    {
        // It takes the first QToolBar under the control window, then presses and releases the
        // centre of the button whose action carries kCopyToExcel.
        QToolBar* tools = form->host->ControlWindow()->findChild<QToolBar*>();
        if (!tools)
            return false;
        for (QAction* action : tools->actions())
            if (uilib::CommandId(action) == kCopyToExcel)
                if (QWidget* button = tools->widgetForAction(action)) {
                    clientloop::Press(*button, button->rect().center());
                    clientloop::Release(*button, button->rect().center());
                    return true;
                }
        return false;
    }

    RecordingOpener desktop;

  private:
    DWORD cookie_ = 0;
    std::filesystem::path temporary_;
    std::string previousTemp_;
};

TEST_P(ValueGridExcel, AWorkbookOpenedHoldsEveryRecordAndAStoppedCopySaysWhy)
{
    const ExcelCase c = GetParam();
    // Both non-CallAll paths copy with every record selected, so a full copy is still kRecords
    // rows.
    if (c.path != Path::CallAll)
        ASSERT_EQ(control->SelectAll(), S_OK);
    bool acted = false;
    source.cell = [&](LONG row, LONG column) {
        // The client acts once, at row 1500; std::exchange sets acted, so a second read of that
        // row does not act again.
        if (row == kRecords / 2 && !std::exchange(acted, true))
            Do(c.act);
        return Record(row, column);
    };
    forms::testing::ScriptedMessageBoxes boxes;
    HRESULT hr = E_FAIL;
    CComBSTR said;
    if (c.path == Path::Toolbar) {
        ASSERT_TRUE(ClickCopyToExcel()) << "no Copy To Excel on the toolbar";
        Settle();
        // The toolbar hands back no HRESULT, so any message box shown during the copy marks it
        // stopped, and its prompt is what it said.
        hr = boxes.Shown().empty() ? S_OK : E_FAIL;
        // With the form gone there is no one to tell: the copy stops and opens nothing.
        if (!form->Open()) {
            // cell captures c and acted by reference, so it is reset before each return, and no
            // later read runs it after this function ends.
            source.cell = Record;
            EXPECT_TRUE(desktop.opened.empty()) << "a copy from a closed form opened a workbook";
            return;
        }
        if (!boxes.Shown().empty())
            said = CComBSTR(boxes.Shown().front().prompt.toStdU16String());
    } else {
        // The thread's error info is cleared so that a description read below can only come from
        // this call.
        SetErrorInfo(0, nullptr);
        // This reference of its own keeps the control alive through CopyToExcel even when
        // CloseForm releases `control` inside it.
        const CComPtr<ISAValueGridControl> calling = control;
        hr = calling->CopyToExcel(c.path == Path::CallSelection ? VARIANT_TRUE : VARIANT_FALSE, nullptr,
                                  nullptr, nullptr);
        CComPtr<IErrorInfo> info;
        if (FAILED(hr) && GetErrorInfo(0, &info) == S_OK && info)
            info->GetDescription(&said);
    }
    source.cell = Record;
    ASSERT_TRUE(acted) << "the copy read no batch where the client acts";
    if (hr == S_OK) {
        ASSERT_EQ(desktop.opened.size(), 1u) << "S_OK, and no workbook opened";
        // A complete copy holds one row more than the records: 3001 for the 3000 here.
        EXPECT_EQ(WorkbookRows(desktop.opened.front()), kRecords + 1) << "S_OK over a partial workbook";
    } else {
        EXPECT_TRUE(desktop.opened.empty()) << "a stopped copy opened a workbook";
        EXPECT_FALSE(said.view().empty()) << "a stopped copy said nothing";
    }
    // After the copy, a control that is still there must answer, let the mouse go and paint as a
    // full repaint does.
    Settle();
    if (!form->Open() || !control)
        return;
    LONG row = 0, col = 0, rows = 0, cols = 0;
    EXPECT_EQ(control->GetCurrentSelection(&row, &col, &rows, &cols), S_OK) << "the control still answers";
    if (QWidget* window = form->host->ControlWindow()) {
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the control still holds the mouse";
        EXPECT_EQ(ScreenBesideFullRepaint(*window), 0)
            << "pixels the screen shows otherwise than a full repaint";
    }
}

std::vector<ExcelCase> AllExcelCases()
{
    std::vector<ExcelCase> cases;
    // Six acts over three paths make 18 cases.
    for (ExcelAct act : {ExcelAct::Refresh, ExcelAct::OtherSource, ExcelAct::SelectionChanged,
                         ExcelAct::BoxWithKeys, ExcelAct::LoopWithClick, ExcelAct::CloseForm})
        for (Path path : {Path::CallAll, Path::CallSelection, Path::Toolbar})
            cases.push_back({act, path});
    return cases;
}

// The name generator joins act and path with an underscore, as in BoxWithKeys_Toolbar.
INSTANTIATE_TEST_SUITE_P(EveryClientAction, ValueGridExcel, ::testing::ValuesIn(AllExcelCases()),
                         [](const ::testing::TestParamInfo<ExcelCase>& info) {
                             return std::string(Name(info.param.act)) + "_" + Name(info.param.path);
                         });

} // namespace hostwalk::excelwalk
