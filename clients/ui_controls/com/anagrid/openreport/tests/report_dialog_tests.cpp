// The open-report dialog over documents written by the test: the summary and preview panes,
// the messages of documents without them, the flags that offer no pane, the filter text,
// and Cancel. The file dialog is Qt's own (not the desktop's), so this runs offscreen.
#include "dialogpanes/filter_list.h"
#include "dialogpanes/pane_windows.h"
#include "openreport/report_dialog.h"

#include "docsummary/testing/fixture_writer.h"
#include "testmain/watchdog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace openreport;
using namespace docsummary::testing;

namespace
{

// A 16x12 board of 4x4 squares: (0,0) is blue and (4,0) is red. A preview that is scaled, shifted
// or flipped therefore no longer compares equal.
QImage Checker()
{
    QImage image(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    return image;
}

class ReportDialog : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Property 3 is present but empty, and no line for it appears in the expected summary. The
        // summary text skips empty properties.
        ASSERT_TRUE(
            WriteCompoundDocument(path("summary.rpt"), {{kSummaryStream, PropertySetWriter()
                                                                             .codePage(1252)
                                                                             .text(2, "Impianto uffici")
                                                                             .text(3, "")
                                                                             .text(4, "Studio Bianchi")
                                                                             .text(6, "Piano terra")
                                                                             .thumbnail(8, Dib24(Checker()))
                                                                             .bytes()}}));
        // The four documents cover: every text plus a thumbnail, no summary stream, a title with
        // no thumbnail, and only an empty title.
        ASSERT_TRUE(WriteCompoundDocument(path("plain.rpt"), {{"Contents", {1, 2, 3}}}));
        ASSERT_TRUE(WriteCompoundDocument(
            path("textonly.rpt"), {{kSummaryStream, PropertySetWriter().text(2, "Solo testo").bytes()}}));
        ASSERT_TRUE(WriteCompoundDocument(path("empty.rpt"),
                                          {{kSummaryStream, PropertySetWriter().text(2, "").bytes()}}));
    }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    template <typename T> static T* child(QFileDialog* dialog, const char* name)
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }

    QTemporaryDir folder;
};

// A snapshot of the pane for one selection: the info message, the summary text and which of the
// two child widgets are shown.
struct Pane {
    QString message;
    QString summary;
    bool editShown = false;
    bool previewShown = false;
};

// Looks the widgets up by object name and uses them unchecked. Call it only on a dialog built with
// flags that offer panes.
Pane PaneOf(CRptDlg& report)
{
    QFileDialog* dialog = report.dialog();
    auto* info = dialog->findChild<InfoWindow*>(QStringLiteral("reportInfoPane"));
    auto* edit = dialog->findChild<QPlainTextEdit*>(QStringLiteral("reportSummaryText"));
    auto* preview = dialog->findChild<PreviewWindow*>(QStringLiteral("reportPreview"));
    return {info->message(), report.summaryText(), !edit->isHidden(), !preview->isHidden()};
}

TEST_F(ReportDialog, SummaryPaneShowsTheTextsOrTheMessage)
{
    CRptDlg report(nullptr, kOfferSummary | kOfferPreview | kFirstPaneSummary, folder.path() + u'/', {}, {});
    QFileDialog* dialog = report.dialog();
    // The 100-pixel height is below the dialog's minimum; the check below shows the splitter still
    // gets at least 215.
    dialog->resize(700, 100);
    dialog->show();
    EXPECT_GE(dialog->findChild<QSplitter*>(QStringLiteral("splitter"))->height(),
              215); // the list's least height
    // kFirstPaneSummary opens the summary pane at once, without a click.
    ASSERT_EQ(report.paneCommand(), kSummaryCommand);
    EXPECT_TRUE(dialog->findChild<QToolButton*>(QStringLiteral("reportSummaryButton"))->isChecked());
    auto* info = dialog->findChild<InfoWindow*>(QStringLiteral("reportInfoPane"));
    EXPECT_TRUE(info->isVisible());

    struct Case {
        const char* file;
        QString message;
        QString summary;
    } cases[] = {
        {"summary.rpt",
         {},
         "Title:\r\nImpianto uffici\r\n\r\nAuthor:\r\nStudio Bianchi\r\n\r\nComments:\r\nPiano "
         "terra\r\n\r\n"},
        {"textonly.rpt", {}, "Title:\r\nSolo testo\r\n\r\n"},
        {"empty.rpt", "Summary Info Not Available", {}},
        {"plain.rpt", "Summary Info Not Available", {}},
        {"missing.rpt", {}, {}},
    };
    // Each selection replaces the pane's content. A file that does not exist shows neither a
    // message nor a summary, unlike a document that has no summary.
    for (const Case& c : cases) {
        report.selectionChanged(path(c.file));
        const Pane pane = PaneOf(report);
        EXPECT_EQ(pane.message, c.message) << c.file;
        EXPECT_EQ(pane.summary, c.summary) << c.file;
        // The text box is shown only when there is summary text. Otherwise the message takes its
        // place.
        EXPECT_EQ(pane.editShown, !c.summary.isEmpty()) << c.file;
        // In summary mode the preview widget stays hidden, even for summary.rpt, which does have a
        // thumbnail.
        EXPECT_FALSE(pane.previewShown) << c.file;
    }
    // A folder empties the pane.
    report.selectionChanged(folder.path());
    EXPECT_EQ(PaneOf(report).message, QString());
}

TEST_F(ReportDialog, PreviewToggleShowsTheThumbnailOrTheMessage)
{
    CRptDlg report(nullptr, kOfferSummary | kOfferPreview, folder.path() + u'/', {}, {});
    QFileDialog* dialog = report.dialog();
    dialog->resize(900, 500);
    dialog->show();
    auto* info = dialog->findChild<InfoWindow*>(QStringLiteral("reportInfoPane"));
    // Without a first-pane flag, no pane is open until a button is clicked.
    EXPECT_EQ(report.paneCommand(), kNoPane);
    EXPECT_FALSE(info->isVisible());

    report.selectionChanged(path("summary.rpt"));
    auto* previewButton = dialog->findChild<QToolButton*>(QStringLiteral("reportPreviewButton"));
    QTest::mouseClick(previewButton, Qt::LeftButton);
    EXPECT_EQ(report.paneCommand(), kPreviewCommand);
    EXPECT_TRUE(previewButton->isChecked());
    EXPECT_TRUE(info->isVisible());
    Pane pane = PaneOf(report);
    EXPECT_TRUE(pane.previewShown);
    EXPECT_EQ(pane.message, QString());
    auto* preview = dialog->findChild<PreviewWindow*>(QStringLiteral("reportPreview"));
    // The image compares equal pixel for pixel with Checker(), so it was not scaled into the pane.
    EXPECT_EQ(preview->image(), Checker()); // a bitmap is shown at its own size

    // Documents without a thumbnail show the message, never an old picture.
    for (const char* file : {"textonly.rpt", "plain.rpt"}) {
        // The previous selection had a picture. Switching to a document without one must clear the
        // image, not keep it.
        report.selectionChanged(path(file));
        pane = PaneOf(report);
        EXPECT_FALSE(pane.previewShown) << file;
        EXPECT_TRUE(preview->image().isNull()) << file;
        EXPECT_EQ(pane.message, "Preview Not Available") << file;
    }

    // The dialog's own view buttons hide the pane; the summary button brings it back.
    QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("detailModeButton")), Qt::LeftButton);
    EXPECT_EQ(report.paneCommand(), kDetailViewCommand);
    EXPECT_FALSE(info->isVisible());
    EXPECT_FALSE(previewButton->isChecked());
    EXPECT_EQ(dialog->viewMode(), QFileDialog::Detail);
    QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("reportSummaryButton")), Qt::LeftButton);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(report.paneCommand(), kSummaryCommand);
    // Coming back to a pane uses the selection that is already current, without a new
    // selectionChanged.
    EXPECT_EQ(PaneOf(report).message, "Summary Info Not Available"); // plain.rpt is still selected
}

// As these cases expect, 0x1 shows the summary button and 0x2 the preview button. 0x2000 asks for
// summary first and 0x1000 for preview first. A first pane whose button is not offered gives
// kNoPane, as with 0x1001 and 0x2002.
TEST_F(ReportDialog, FlagsChooseTheButtonsAndTheFirstPane)
{
    struct Case {
        LONG flags;
        bool summaryButton;
        bool previewButton;
        int firstPane;
    } cases[] = {
        {0x2003, true, true, kSummaryCommand}, {0x1003, true, true, kPreviewCommand},
        {0x1001, true, false, kNoPane}, // preview wanted but not offered
        {0x2002, false, true, kNoPane},        {0x0002, false, true, kNoPane},
    };
    for (const Case& c : cases) {
        CRptDlg report(nullptr, c.flags, folder.path() + u'/', {}, {});
        QFileDialog* dialog = report.dialog();
        dialog->show();
        auto* summary = dialog->findChild<QToolButton*>(QStringLiteral("reportSummaryButton"));
        auto* preview = dialog->findChild<QToolButton*>(QStringLiteral("reportPreviewButton"));
        ASSERT_TRUE(summary && preview) << c.flags;
        EXPECT_EQ(summary->isVisible(), c.summaryButton) << c.flags;
        EXPECT_EQ(preview->isVisible(), c.previewButton) << c.flags;
        EXPECT_EQ(report.paneCommand(), c.firstPane) << c.flags;
        EXPECT_EQ(dialog->findChild<InfoWindow*>(QStringLiteral("reportInfoPane"))->isVisible(),
                  c.firstPane != kNoPane);
    }

    // Without 0x1 and 0x2 the dialog is a plain file dialog: no buttons, no pane.
    for (LONG flags : {0x0, 0x10, 0x3000}) {
        CRptDlg report(nullptr, flags, folder.path() + u'/', {}, {});
        QFileDialog* dialog = report.dialog();
        EXPECT_EQ(dialog->findChild<QToolButton*>(QStringLiteral("reportSummaryButton")), nullptr);
        EXPECT_EQ(dialog->findChild<InfoWindow*>(), nullptr);
        EXPECT_EQ(dialog->acceptMode(), flags & 0x10 ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    }
}

TEST_F(ReportDialog, InitialPathGivesTheFolderAndTheName)
{
    // The initial path splits into folder and file name. The filter text "Report\n*.rpt\n\n"
    // becomes the single filter "Report (*.rpt)".
    CRptDlg report(nullptr, 0x10, path("nuovo.rpt"), "Report\n*.rpt\n\n", "Salva il report");
    QFileDialog* dialog = report.dialog();
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(dialog->windowTitle(), "Salva il report");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Report (*.rpt)"});
    EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith("/nuovo.rpt"));

    // Without a folder in the initial path: the user's documents.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(folder.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    ASSERT_TRUE(QDir(folder.path()).mkpath("Documents"));
    CRptDlg documents(nullptr, 0, "report.rpt", {}, {});
    EXPECT_EQ(QDir(documents.dialog()->directory()).canonicalPath(), QDir(path("Documents")).canonicalPath());
    EXPECT_TRUE(documents.dialog()->selectedFiles().value(0).endsWith("/report.rpt"));
    qputenv("HOME", home);
    // A variable that was unset before is unset again, not set to empty.
    config.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", config);
}

// Pieces come in name and pattern pairs, and each piece must end in a line feed. Parsing stops at
// an empty piece or an unterminated one, and ";" in a pattern becomes a space. For example,
// "Reports\n*.rpt" gives nothing, because "*.rpt" has no line feed.
TEST(ReportFilters, LineFeedSeparatedPiecesBecomeNameFilters)
{
    struct Case {
        QString text;
        QStringList filters;
    } cases[] = {
        {"Reports\n*.rpt\n\n", {"Reports (*.rpt)"}},
        {"Reports\n*.rpt\n", {"Reports (*.rpt)"}},
        {"Reports\n*.rpt", {}}, // the last piece has no line feed
        {"Reports\n*.rpt\nAll\n*.*\n", {"Reports (*.rpt)", "All (*.*)"}},
        {"Reports\n*.rpt\n\nAll\n*.*\n", {"Reports (*.rpt)"}}, // ends at the empty piece
        {"Reports\n*.rpt;*.rpx\n", {"Reports (*.rpt *.rpx)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameFilters(ParseFilters(c.text)), c.filters) << c.text.toStdString();
}

// Runs `answer` on the modal dialog once it is shown.
void WhenShown(std::function<void(QFileDialog*)> answer)
{
    // Captures its own copy of answer, because the caller's std::function may be gone by the time
    // the timer fires.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            WhenShown(answer);
            return;
        }
        answer(dialog);
    });
}

TEST_F(ReportDialog, CancelGivesFalseAndNoNameChoosingGivesThePath)
{
    // A null out name is rejected before any dialog is shown.
    EXPECT_EQ(GetOpenReportNameEx(nullptr, 3, {}, {}, {}, nullptr), E_INVALIDARG);

    // Cancel behaves the same for a plain dialog and for one with panes.
    for (LONG flags : {0x0, 0x2003}) {
        QString name = "stale";
        WhenShown([](QFileDialog* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        EXPECT_EQ(GetOpenReportNameEx(nullptr, flags, folder.path() + u'/', {}, {}, &name), S_FALSE);
        // Cancel clears the name the caller passed in, here "stale", to a null QString.
        EXPECT_TRUE(name.isNull());
    }

    QString name;
    // Selects a file and clicks Open, so the call returns the chosen path with S_OK.
    WhenShown([this](QFileDialog* dialog) {
        dialog->selectFile(path("summary.rpt"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    EXPECT_EQ(GetOpenReportNameEx(nullptr, 0x2003, folder.path() + u'/', "Report\n*.rpt\n", {}, &name), S_OK);
    // Paths are compared in canonical form, so links in the temporary folder's path do not matter.
    EXPECT_EQ(QFileInfo(name).canonicalFilePath(), QFileInfo(path("summary.rpt")).canonicalFilePath());
}

// The client's window the dialog opened over (named, or the active one) is closed by the
// client while the dialog is up (its timers run in the dialog's loop): the call answers
// "nothing chosen" and ends over what is left.
TEST_F(ReportDialog, OwnerClosedWhileTheDialogIsUpEndsTheCallCleanly)
{
    // Fails the run instead of hanging if a dialog never returns.
    const testmain::Watchdog watchdog("the report dialog");
    for (const bool named : {true, false}) {
        for (const LONG flags : {LONG(0x0), LONG(0x2003)}) {
            // form is on the heap so the timer can delete it. QPointer becomes null once it is
            // gone, which makes the delete at the end of the loop harmless either way.
            auto* form = new QWidget;
            form->resize(300, 200);
            form->show();
            QApplication::setActiveWindow(form);
            QPointer<QWidget> alive(form);
            WhenShown([alive](QFileDialog*) { delete alive.data(); });
            QString name = "stale";
            // The owner is either passed by name or left null while the form is the active window.
            // Both cases must answer S_FALSE and a null name once the form is deleted under the
            // dialog.
            EXPECT_EQ(GetOpenReportNameEx(named ? form : nullptr, flags, folder.path() + u'/', {}, {}, &name),
                      S_FALSE)
                << "named " << named << " flags " << flags;
            EXPECT_TRUE(name.isNull());
            delete alive.data();
        }
    }
}

} // namespace
