// The open and save dialog walked as a user walks it, offscreen, in a home of the test's own
// (user folders, recent files, bookmarks) with reports written by the test: the places bar,
// the properties and preview pane, the check box and the Web Folders view.
#include "cs/cs_url_transfer.h"
#include "cs_fixture.h"

#include "cs/filedialog/dialog_ids.h"
#include "cs/filedialog/places_bar.h"
#include "cs/filedialog/preview_ctrl.h"
#include "cs/filedialog/style_icons.h"
#include "cs/filedialog/vaultpick_dialog.h"
#include "cs/filedialog/web_folder_view.h"

#include "docsummary/testing/fixture_writer.h"
#include "docsummary/wmf.h"

#include "stalling_server.h"
#include "webdav/tests/dav_server.h"
#include "webdav/tests/hostile_server.h"

#include "cs/framework/application.h"
#include "ruzo_zedu/lib/res_module.h"

#include "forms/testing.h"
#include "uilib/control_id.h"
#include "webdav/webdav.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <sys/stat.h>

#include <fstream>

namespace
{
namespace fs = std::filesystem;
using namespace vaultpick_ids;
using namespace docsummary::testing;

// Each filter is a description and a pattern list, with every field ending in "|". Both cases of
// rpt are listed so A.RPT matches. Index 1, All files, is the filter the Web Folders test switches
// to.
const QString kFilters = QStringLiteral("Reports|*.rpt;*.RPT|All files|*|");

// A plan drawn as a metafile: a grey frame and a blue block, on a picture twice as wide as high.
Bytes PlanPicture()
{
    // The metafile holds one object, the blue brush, and the rectangle drawn with it; the preview
    // test finds that blue at the centre of the fitted thumbnail.
    const Bytes metafile = MetafileWriter()
                               .objects(1)
                               .record(0x02FC, {0, int16_t(0x3020), 0x00C0, 0}) // blue brush
                               .record(0x012D, {0})
                               .record(0x041B, {1600, 3600, 400, 400}) // rectangle
                               .bytes();
    // An extent of 4000 by 2000 gives the ratio of 2 to 1 that the preview test checks to within
    // 0.05.
    return MetafilePicture(docsummary::MM_ANISOTROPIC, 4000, 2000, metafile);
}

void Settle()
{
    // Twenty passes let events that are posted by the handlers of earlier events run too, such as
    // layouts and deferred slots; a single pass can leave those waiting.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

void DoubleClick(CWebFolderListCtrl* list, int row)
{
    // The row is hit at the centre of its rectangle, first with a click and then with a double
    // click, as a user's double click selects the row first.
    const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QString Qs(const fs::path& path)
{
    // string() gives the native narrow path, and fromStdString reads it as UTF-8.
    return QString::fromStdString(path.string());
}

class csFileDialog : public HomeTest
{
  protected:
    void SetUp() override
    {
        // HomeTest::SetUp must run first, because it makes home_ and points HOME at it; everything
        // below is written inside that home.
        HomeTest::SetUp();
        documents_ = home_ / "Documents";
        // Documents with its Archive subfolder, and Desktop, are the folders that the My Documents
        // and Desktop places need in order to be offered.
        fs::create_directories(documents_ / "Archive");
        fs::create_directories(home_ / "Desktop");
        // Plan.rpt carries a code page, three texts that the properties pane is expected to show
        // as Title, Author and Comments, and the metafile thumbnail.
        ASSERT_TRUE(WriteCompoundDocument(Qs(documents_ / "Plan.rpt"),
                                          {{kSummaryStream, PropertySetWriter()
                                                                .codePage(1252)
                                                                .text(2, "Piano terra")
                                                                .text(4, "Studio Rossi")
                                                                .text(6, "Uffici\r\nReception")
                                                                .thumbnail(3, PlanPicture())
                                                                .bytes()}}));
        // Author.rpt has only the author text and no picture, so it has a summary but no preview.
        ASSERT_TRUE(
            WriteCompoundDocument(Qs(documents_ / "Author.rpt"),
                                  {{kSummaryStream, PropertySetWriter().text(4, "Solo autore").bytes()}}));
        // Bitmap.rpt carries a 24-bit DIB as its thumbnail, which the pane is expected to answer
        // with "Preview not available.".
        ASSERT_TRUE(WriteCompoundDocument(
            Qs(documents_ / "Bitmap.rpt"),
            {{kSummaryStream, PropertySetWriter()
                                  .text(2, "B")
                                  .thumbnail(8, Dib24(QImage(4, 4, QImage::Format_RGB32)))
                                  .bytes()}}));
        // Plain.rpt is a compound document without a summary stream.
        ASSERT_TRUE(WriteCompoundDocument(Qs(documents_ / "Plain.rpt"), {{"Contents", {1, 2, 3}}}));
        const std::string documentsUrl = QUrl::fromLocalFile(Qs(documents_)).toString().toStdString();
        // The recently used list names Plan.rpt and Gone.rpt. Gone.rpt is never written, so
        // History is expected to offer Plan.rpt alone.
        file(".local/share/recently-used.xbel", "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n"
                                                "<bookmark href=\"" +
                                                    documentsUrl +
                                                    "/Plan.rpt\"/>\n"
                                                    "<bookmark href=\"" +
                                                    documentsUrl + "/Gone.rpt\"/>\n</xbel>\n");
        // One local bookmark, Archive, which Favorites lists, and one dav bookmark, Reports, which
        // Web Folders lists. With both present, all five places are offered.
        file(".config/gtk-3.0/bookmarks",
             documentsUrl + "/Archive Archive\ndav://127.0.0.1:9/reports Reports\n");
    }

    // The dialog made and shown at a size where its panes have room.
    QFileDialog* Show(CSVaultpick& vaultpick)
    {
        // At 900 by 520 the panes have room. Settle lets the show and the layout finish before any
        // geometry is read.
        QFileDialog* dialog = vaultpick.SystemDialog();
        dialog->resize(900, 520);
        dialog->show();
        Settle();
        return dialog;
    }

    // Selects a file in the dialog's list as a click would, once the folder has been listed.
    void Select(QFileDialog* dialog, const QString& name)
    {
        auto* model = dialog->findChild<QFileSystemModel*>();
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_TRUE(model && list);
        QModelIndex index;
        // QFileSystemModel lists the folder on a thread of its own, so up to 500 rounds of 5 ms of
        // events (about 2.5 s) wait for the file's index to appear.
        for (int i = 0; i < 500 && !index.isValid(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            index = model->index(dialog->directory().absoluteFilePath(name));
        }
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        // When the list shows the model through a proxy, the source index would be wrong for it,
        // so the index is cleared and selectFile selects by name instead.
        list->setCurrentIndex(list->model() == model ? index : QModelIndex());
        if (!list->currentIndex().isValid())
            dialog->selectFile(name);
        Settle();
    }

    static QAbstractButton* Button(QWidget* dialog, int id)
    {
        // FindControl looks the child up by its control id; qobject_cast gives null when that
        // child is not a button.
        return qobject_cast<QAbstractButton*>(uilib::FindControl(dialog, id));
    }
    static QLineEdit* NameBox(QWidget* dialog)
    {
        return qobject_cast<QLineEdit*>(uilib::FindControl(dialog, kFileNameBox));
    }

    fs::path documents_;
};

TEST_F(csFileDialog, PlacesBarOffersThePlacesThatExist)
{
    // Mask 0x1F asks for all five places; the case table below shows how single bits pick single
    // places.
    CSVaultpick vaultpick(true, "rpt", "", 0, kFilters, nullptr, 0x1F);
    QFileDialog* dialog = vaultpick.SystemDialog();
    const std::pair<int, const char*> texts[] = {{kHistory, "History"},
                                                 {kDesktop, "Desktop"},
                                                 {kMyDocuments, "My Documents"},
                                                 {kFavorites, "Favorites"},
                                                 {kWebFolders, "Web Folders"}};
    const char* tips[] = {"History Folder", "Desktop", "Stores and manages documents", "Favorites",
                          "Web folders"};
    // texts and tips are parallel arrays in the bar's order, read with the same index.
    for (size_t i = 0; i < 5; ++i) {
        QToolButton* button = vaultpick.Places()->Button(texts[i].first);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), texts[i].second);
        EXPECT_EQ(button->toolTip(), tips[i]);
    }
    // The dialog's own controls answer to their ids; its own places are hidden.
    for (int id : {kFileNameBox, kFolderCombo, kFileTypeCombo, kFileTypeLabel, kFileListArea, kUpOneLevel,
                   kNewFolder, kListView, kDetailsView, kPropertiesPane, kPreviewPane, kCheckBox, kPlacesBar})
        EXPECT_NE(uilib::FindControl(dialog, id), nullptr) << id;
    // The dialog's own sidebar is hidden, because the places bar stands in for it.
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("sidebar"))->isHidden());
    EXPECT_EQ(Button(dialog, kPreviewPane)->toolTip(), "Preview");
    EXPECT_EQ(Button(dialog, kPropertiesPane)->toolTip(), "Properties");

    struct Case {
        const char* name;
        DWORD mask;
        std::function<void()> before;
        std::vector<int> commands;
    };
    // 0x12 sets bits 1 and 4, which the table expects to be Desktop and Web Folders, the second
    // and fifth places of the full list.
    const Case cases[] = {
        {"every place", 0x1F, [] {}, {kHistory, kDesktop, kMyDocuments, kFavorites, kWebFolders}},
        {"none asked", 0, [] {}, {}},
        {"desktop and Web Folders", 0x12, [] {}, {kDesktop, kWebFolders}},
        {"a place with nothing behind it is left out",
         0x1F,
         [this] {
             // Without Desktop and with an empty bookmarks file, only History and My Documents
             // remain: Favorites and Web Folders both come from the bookmarks.
             fs::remove(home_ / "Desktop");
             file(".config/gtk-3.0/bookmarks", "");
         },
         {kHistory, kMyDocuments}},
    };
    // Each case builds a new dialog after its before() ran, so the bar reflects the files as they
    // are then. The case that removes files comes last, so the earlier cases still see them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        CSVaultpick other(true, "rpt", "", 0, kFilters, nullptr, c.mask);
        other.SetInitialFolder(Qs(documents_));
        other.SystemDialog();
        // Commands gives the places in the order the bar shows them.
        EXPECT_EQ(other.Places()->Commands(), c.commands);
    }
}

TEST_F(csFileDialog, APlaceOpensItsFolderAndIsChecked)
{
    CSVaultpick vaultpick(true, "rpt", "", 0, kFilters, nullptr, 0x1F);
    vaultpick.SetInitialFolder(Qs(home_ / "Desktop"));
    QFileDialog* dialog = Show(vaultpick);
    PlacesBar* places = vaultpick.Places();
    // The dialog opens in the Desktop folder, which is a place's folder, so that place starts
    // checked.
    EXPECT_EQ(places->CheckedCommand(), kDesktop); // opened in a place's folder

    // The click changes the directory at once; the next line reads it without Settle.
    places->Button(kMyDocuments)->click();
    EXPECT_EQ(dialog->directory().absolutePath(), Qs(documents_));
    EXPECT_EQ(places->CheckedCommand(), kMyDocuments);

    // Opening a folder of the list as the user does (its name, then Enter) leaves every place.
    NameBox(dialog)->setText("Archive");
    ASSERT_NE(Button(dialog, kOk), nullptr);
    // OK with a folder name in the box opens that folder instead of accepting the dialog.
    Button(dialog, kOk)->click();

    Settle();
    EXPECT_EQ(dialog->directory().absolutePath(), Qs(documents_ / "Archive"));
    // 0 means no place is checked, because Archive is not any place's folder.
    EXPECT_EQ(places->CheckedCommand(), 0);

    places->Button(kDesktop)->click();
    EXPECT_EQ(dialog->directory().absolutePath(), Qs(home_ / "Desktop"));
    EXPECT_EQ(places->CheckedCommand(), kDesktop);
}

TEST_F(csFileDialog, HistoryAndFavoritesListLocalEntries)
{
    CSVaultpick vaultpick(true, "rpt", "", 0, kFilters, nullptr, 0x1F);
    vaultpick.SetInitialFolder(Qs(home_ / "Desktop"));
    QFileDialog* dialog = Show(vaultpick);
    vaultpick.Places()->Button(kHistory)->click();
    const auto lists = dialog->findChildren<QTreeWidget*>(QStringLiteral("webFolderList"));
    ASSERT_EQ(lists.size(), 1);
    auto* history = static_cast<CWebFolderListCtrl*>(lists.first());
    EXPECT_TRUE(history->isVisible());
    EXPECT_FALSE(uilib::FindControl(dialog, kFileListArea)->isVisible());
    ASSERT_EQ(history->topLevelItemCount(), 1); // the file that is gone is not offered
    // Column 1 holds the full path; Names reads the shown name from column 0.
    EXPECT_EQ(history->topLevelItem(0)->text(1), Qs(documents_ / "Plan.rpt"));
    EXPECT_EQ(vaultpick.Places()->CheckedCommand(), kHistory);
    // History leaves the view mode at ShellView; only Web Folders has a mode of its own.
    EXPECT_EQ(vaultpick.GetViewMode(), CSVaultpick::ShellView);

    // A double-clicked file accepts the dialog with that file's path.
    DoubleClick(history, 0);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(vaultpick.GetPathName(), Qs(documents_ / "Plan.rpt"));

    // Clearing the result and showing the dialog again makes the same dialog usable after it was
    // accepted.
    dialog->setResult(0);
    dialog->show();
    vaultpick.Places()->Button(kFavorites)->click();
    CWebFolderListCtrl* favorites = nullptr;
    // Favorites may bring a list of its own, so the visible one is taken.
    for (QTreeWidget* list : dialog->findChildren<QTreeWidget*>(QStringLiteral("webFolderList")))
        if (list->isVisible())
            favorites = static_cast<CWebFolderListCtrl*>(list);
    ASSERT_NE(favorites, nullptr);
    ASSERT_EQ(favorites->topLevelItemCount(), 1); // the Web folder is not a favourite
    // Double-clicking a folder in Favorites opens it in the dialog's own list and hides Favorites
    // again.
    DoubleClick(favorites, 0);
    EXPECT_EQ(dialog->directory().absolutePath(), Qs(documents_ / "Archive"));
    EXPECT_FALSE(favorites->isVisible());
    EXPECT_TRUE(uilib::FindControl(dialog, kFileListArea)->isVisible());
}

TEST_F(csFileDialog, PaneShowsPreviewOrSummaryOfTheSelectedFile)
{
    CSVaultpick vaultpick(true, "rpt", "", 0, kFilters, nullptr, 0x1F);
    vaultpick.SetInitialFolder(Qs(documents_));
    QFileDialog* dialog = Show(vaultpick);
    CSPreviewCtrl* pane = vaultpick.Preview();
    // The pane stays hidden until its button is pressed.
    EXPECT_FALSE(pane->isVisible());

    Button(dialog, kPreviewPane)->click();
    Settle();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(Button(dialog, kPreviewPane)->isChecked());
    Select(dialog, "Plan.rpt");
    EXPECT_EQ(pane->Path(), Qs(documents_ / "Plan.rpt"));
    // ASSERT, because the checks on the image below need the thumbnail.
    ASSERT_TRUE(pane->Thumbnail()->isVisible());
    // Fitted to the pane keeping the picture's ratio of 2 to 1, the plan's blue in its middle.
    const QImage& picture = pane->Thumbnail()->image();
    const QSize client = pane->Thumbnail()->size();
    // Fitted means one side matches the client and the other is shorter to keep the ratio: a 300
    // by 200 client gives a 300 by 150 picture.
    EXPECT_TRUE(picture.width() == client.width() || picture.height() == client.height());
    EXPECT_NEAR(double(picture.width()) / picture.height(), 2.0, 0.05);
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(0x20, 0x30, 0xC0));
    // The corner is white, so the picture is drawn on a white ground around the plan.
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::white));

    // The Properties and Preview buttons exclude each other: checking one unchecks the other.
    Button(dialog, kPropertiesPane)->click();
    EXPECT_FALSE(Button(dialog, kPreviewPane)->isChecked());
    EXPECT_TRUE(pane->SummaryEdit()->isVisible());
    // Each property becomes a "-- name --" line, its text and a blank line, all with CRLF; the
    // comment's own CRLF is kept inside its text.
    EXPECT_EQ(pane->SummaryText(), "-- Title --\r\nPiano terra\r\n\r\n-- Author --\r\nStudio Rossi\r\n\r\n"
                                   "-- Comments --\r\nUffici\r\nReception\r\n\r\n");

    struct Case {
        QString path;
        int mode;
        QString message;
        QString summary;
    };
    // Author.rpt reads as summary but has no preview, Plain.rpt has no summary, and the folder,
    // the DIB thumbnail and the missing picture give no preview.
    const Case cases[] = {
        {Qs(documents_ / "Author.rpt"), CSPreviewCtrl::SummaryMode, "",
         "-- Author --\r\nSolo autore\r\n\r\n"},
        {Qs(documents_ / "Plain.rpt"), CSPreviewCtrl::SummaryMode, "Summary not available.", ""},
        {Qs(documents_ / "Archive"), CSPreviewCtrl::PreviewMode, "Preview not available.", ""},
        {Qs(documents_ / "Bitmap.rpt"), CSPreviewCtrl::PreviewMode, "Preview not available.", ""},
        {Qs(documents_ / "Author.rpt"), CSPreviewCtrl::PreviewMode, "Preview not available.", ""},
        // A pipe is never opened: reading it would wait for a writer for ever.
        {Qs(documents_ / "pipe.rpt"), CSPreviewCtrl::SummaryMode, "Summary not available.", ""},
    };
    // mkfifo makes a named pipe as pipe.rpt; the pane must tell it apart without opening it.
    ASSERT_EQ(mkfifo((documents_ / "pipe.rpt").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The mode is set before the file, so each file is read in that case's mode.
        pane->SetMode(c.mode);
        pane->SetFile(c.path);
        EXPECT_EQ(pane->message(), c.message);
        EXPECT_EQ(pane->SummaryText(), c.summary);
        EXPECT_EQ(pane->Thumbnail()->isVisible(), false);
    }

    // The same path again is not read again: a changed file shows once the pane reads afresh.
    pane->SetMode(CSPreviewCtrl::SummaryMode);
    pane->SetFile(Qs(documents_ / "Author.rpt"));
    ASSERT_TRUE(
        WriteCompoundDocument(Qs(documents_ / "Author.rpt"),
                              {{kSummaryStream, PropertySetWriter().text(4, "Altro autore").bytes()}}));
    pane->SetFile(Qs(documents_ / "Author.rpt"));
    EXPECT_EQ(pane->SummaryText(), "-- Author --\r\nSolo autore\r\n\r\n");
    pane->SetMode(CSPreviewCtrl::PreviewMode);
    pane->SetMode(CSPreviewCtrl::SummaryMode);
    EXPECT_EQ(pane->SummaryText(), "-- Author --\r\nAltro autore\r\n\r\n");

    // The list and details buttons close the pane.
    Button(dialog, kDetailsView)->click();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(Button(dialog, kPropertiesPane)->isChecked());
}

// What the user clicks in the dialog's own list or in History is what the pane shows and what
// OK returns, whatever was selected before.
TEST_F(csFileDialog, PaneAndResultFollowTheItemClicked)
{
    CSVaultpick vaultpick(true, "rpt", "", 0, kFilters, nullptr, 0x1F);
    vaultpick.SetInitialFolder(Qs(documents_));
    QFileDialog* dialog = Show(vaultpick);
    // With the Properties pane open, each click loads a summary the test can read.
    Button(dialog, kPropertiesPane)->click();
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    // The same wait as Select, but it ends in a real mouse click on the row's rectangle.
    auto click = [&](const QString& name) {
        QModelIndex index;
        for (int i = 0; i < 500 && !index.isValid(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            index = model->index(dialog->directory().absoluteFilePath(name));
        }
        ASSERT_TRUE(index.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        Settle();
    };
    // Going back to Plan.rpt shows that the pane follows every click, not just the first one.
    for (const char* name : {"Plan.rpt", "Author.rpt", "Plan.rpt"}) {
        SCOPED_TRACE(name);
        click(name);
        EXPECT_EQ(vaultpick.Preview()->Path(), Qs(documents_ / name));
    }
    // "-- Title --" is 11 characters, and only Plan.rpt has a title, so the pane shows the last
    // file clicked.
    EXPECT_EQ(vaultpick.Preview()->SummaryText().left(11), "-- Title --");

    // The dialog's list keeps Author.rpt selected; History offers Plan.rpt.
    click("Author.rpt");
    vaultpick.Places()->Button(kHistory)->click();
    auto* history =
        static_cast<CWebFolderListCtrl*>(dialog->findChild<QTreeWidget*>(QStringLiteral("webFolderList")));
    ASSERT_EQ(history->topLevelItemCount(), 1);
    QTest::mouseClick(history->viewport(), Qt::LeftButton, {},
                      history->visualItemRect(history->topLevelItem(0)).center());
    Settle();
    // A History entry clicked puts its full path in the name box, over the Author.rpt still
    // selected in the list.
    EXPECT_EQ(NameBox(dialog)->text(), Qs(documents_ / "Plan.rpt"));
    EXPECT_EQ(vaultpick.Preview()->Path(), Qs(documents_ / "Plan.rpt"));
    // DoModal blocks, so the OK click is queued to run once its event loop is going.
    QTimer::singleShot(0, dialog, [&] { Button(dialog, kOk)->click(); });
    EXPECT_EQ(vaultpick.DoModal(), kOk);
    EXPECT_EQ(vaultpick.GetPathName(), Qs(documents_ / "Plan.rpt"));
}

// At the size the dialog opens, in English and in Italian, open and save runs show every place
// whole without scrolling, and every column of the details view reads whole.
TEST_F(csFileDialog, PlacesAndColumnsReadWholeAtTheSizeTheDialogOpens)
{
    // Archive and Reports are written again, so that with Desktop present all five places are
    // offered and Count is 5.
    file(".config/gtk-3.0/bookmarks",
         QUrl::fromLocalFile(Qs(documents_ / "Archive")).toString().toStdString() +
             " Archive\ndav://127.0.0.1:9/reports Reports\n");
    // LC_ALL is Italian only while the satellite is found, as in the error box test.
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    const HINSTANCE italian = FindResourceDllForUserDefault(VaultpickModule());
    setenv("LC_ALL", "C", 1);
    ASSERT_NE(italian, nullptr);
    for (const auto& [language, module] : {std::pair{"en", VaultpickModule()}, std::pair{"it", italian}})
        for (bool open : {true, false}) {
            SCOPED_TRACE(std::string(language) + (open ? " open" : " save"));
            // The handle is set before the dialog is built, so its strings come from this case's
            // language.
            framework::SetResourceHandle(module);
            CSVaultpick vaultpick(open, "rpt", "", 0, kFilters, nullptr, 0x1F);
            vaultpick.SetInitialFolder(Qs(documents_));
            QFileDialog* dialog = vaultpick.SystemDialog();
            dialog->show();
            Select(dialog, "Plan.rpt");

            PlacesBar* places = vaultpick.Places();
            ASSERT_EQ(places->Count(), 5);
            for (int command : places->Commands()) {
                QToolButton* button = places->Button(command);
                SCOPED_TRACE(button->text().toStdString());
                // Bottom inside the viewport means no scrolling; a width of at least sizeHint
                // means the text is not cut.
                EXPECT_LE(button->geometry().bottom(), places->viewport()->height());
                EXPECT_GE(button->width(), button->sizeHint().width());
            }
            EXPECT_EQ(places->Button(kWebFolders)->text(),
                      language == std::string("it") ? "Cartelle Web" : "Web Folders");

            Button(dialog, kDetailsView)->click();
            Settle();
            auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QHeaderView* header = tree->header();
            const QFontMetrics metrics(tree->font());
            int total = 0;
            // Every section is at least as wide as its hint, and from column 1 on each cell's text
            // fits its section; column 0 is left out of the text check.
            for (int column = 0; column < header->count(); ++column) {
                total += header->sectionSize(column);
                EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
                for (int row = 0; column > 0 && row < tree->model()->rowCount(tree->rootIndex()); ++row) {
                    const QString text =
                        tree->model()->index(row, column, tree->rootIndex()).data().toString();
                    EXPECT_GT(header->sectionSize(column), metrics.horizontalAdvance(text))
                        << text.toStdString();
                }
            }
            // All columns in view, unless the screen itself is narrower (its frame included).
            if (dialog->frameGeometry().width() < dialog->screen()->availableGeometry().width())
                EXPECT_LE(total, tree->viewport()->width());
        }
    // The handle is set back to the module before the satellite is freed.
    framework::SetResourceHandle(VaultpickModule());
    FreeLibrary(italian);
}

TEST_F(csFileDialog, CheckBoxStandsUnderTheTypeComboOrGivesItsRowToTheList)
{
    // The list's heights are indexed by captioned, so 0 is the case without a caption and 1 the
    // case with one.
    int listHeights[2] = {};
    for (bool captioned : {false, true}) {
        SCOPED_TRACE(captioned);
        CSVaultpick vaultpick(false, "rpt", "", 0, kFilters, nullptr, 0x1F);
        vaultpick.SetInitialFolder(Qs(documents_));
        vaultpick.SetCheckBoxVisible(true);
        vaultpick.SetCheckBoxChecked(true);
        // The box is asked to be visible in both cases, yet without a caption it is expected to
        // stay hidden.
        vaultpick.SetCheckBoxCaption(captioned ? "Save as template" : "");
        QFileDialog* dialog = Show(vaultpick);
        QCheckBox* box = vaultpick.CheckBox();
        EXPECT_EQ(box->isVisible(), captioned);
        listHeights[captioned] = uilib::FindControl(dialog, kFileListArea)->height();
        // The case without a caption only records the list's height.
        if (!captioned)
            continue;
        EXPECT_EQ(box->text(), "Save as template");
        EXPECT_TRUE(box->isChecked());
        QWidget* combo = uilib::FindControl(dialog, kFileTypeCombo);
        // The box sits below the type combo and starts at the same left edge.
        EXPECT_GE(box->geometry().top(), combo->geometry().bottom());
        EXPECT_EQ(box->geometry().left(), combo->geometry().left());
        box->click();
        EXPECT_FALSE(vaultpick.IsCheckBoxChecked());
    }
    // Without the box the list takes its row, so it is taller than with the box.
    EXPECT_GT(listHeights[0], listHeights[1]);
}

TEST_F(csFileDialog, ReadOnlyBoxOfOpenDialogsGivesTheResultFlag)
{
    struct Case {
        bool open;
        DWORD flags;
        bool shown;
    };
    // The box is shown checked for an open dialog with OFN_READONLY, hidden when OFN_HIDEREADONLY
    // is given, and never shown for save.
    for (const Case c : {Case{true, CSVaultpick::OFN_READONLY, true},
                         Case{true, CSVaultpick::OFN_HIDEREADONLY, false}, Case{false, 0, false}}) {
        // Mask 0: no places, since this test needs none.
        CSVaultpick vaultpick(c.open, "rpt", "", c.flags, kFilters, nullptr, 0);
        vaultpick.SetInitialFolder(Qs(documents_));
        QFileDialog* dialog = Show(vaultpick);
        auto* box = qobject_cast<QCheckBox*>(uilib::FindControl(dialog, kReadOnlyBox));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isVisible(), c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(box->text(), "Open as read-only");
        EXPECT_TRUE(box->isChecked());
        // Queued to run inside DoModal: it unchecks the box, types a name without an extension and
        // presses OK.
        QTimer::singleShot(0, dialog, [&] {
            box->click();
            NameBox(dialog)->setText("Plan");
            Button(dialog, kOk)->click();
        });
        EXPECT_EQ(vaultpick.DoModal(), kOk);
        // Unchecking the box clears OFN_READONLY in the flags that DoModal leaves.
        EXPECT_EQ(vaultpick.Flags() & CSVaultpick::OFN_READONLY, 0u);
        EXPECT_EQ(vaultpick.GetPathName(), Qs(documents_ / "Plan.rpt")); // the default extension added
    }
}

// A style of the test's own: its icons are one colour, and it counts how often it is asked.
class ColourStyle : public QProxyStyle
{
  public:
    // Based on Fusion, and every standard icon is a 16 by 16 square of colour_.
    explicit ColourStyle(QColor colour) : QProxyStyle(QStringLiteral("Fusion")), colour_(colour) {}
    QIcon standardIcon(StandardPixmap, const QStyleOption*, const QWidget*) const override
    {
        // asked counts the calls, so a test can tell an icon served from a cache from a fresh one;
        // it is mutable because standardIcon is const.
        ++asked;
        QPixmap picture(16, 16);
        picture.fill(colour_);
        return QIcon(picture);
    }
    mutable int asked = 0;

  private:
    QColor colour_;
};

QColor IconColour(const QIcon& icon)
{
    // The centre pixel of the 16 by 16 pixmap gives the icon's colour.
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

// The dialog's icons are made once and kept: each style's own, asked again when the style or
// the icon theme changes, and never kept for a style sheet (whose rules name icons per widget).
TEST_F(csFileDialog, KeptIconsAreTheStylesOwn)
{
    using filedialog_icons::StandardIcon;
    // The red style lives on the heap so it can be destroyed later and the next style can be made
    // in its place.
    auto red = std::make_unique<ColourStyle>(Qt::red);
    ColourStyle blue(Qt::blue);
    struct Case {
        ColourStyle* style;
        QColor colour;
        int asked; // by the end of the case
    };
    // Each style is asked only once for two calls, and red, coming back after blue, is still at 1,
    // so icons of several styles are kept at the same time.
    for (const Case c :
         {Case{red.get(), Qt::red, 1}, Case{&blue, Qt::blue, 1}, Case{red.get(), Qt::red, 1}}) {
        EXPECT_EQ(IconColour(StandardIcon(c.style, QStyle::SP_FileDialogInfoView)), c.colour);
        EXPECT_EQ(IconColour(StandardIcon(c.style, QStyle::SP_FileDialogInfoView)), c.colour);
        EXPECT_EQ(c.style->asked, c.asked);
    }
    // Another icon of the same style is asked for.
    StandardIcon(&blue, QStyle::SP_DesktopIcon);
    // A different icon of blue is not in its cache, so blue is asked a second time.
    EXPECT_EQ(blue.asked, 2);

    // A style made where a gone one stood gives its own icons.
    red.reset();
    ColourStyle green(Qt::green);
    EXPECT_EQ(IconColour(StandardIcon(&green, QStyle::SP_FileDialogInfoView)), QColor(Qt::green));

    // Another icon theme: asked again.
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("tesmocad-other-theme"));
    StandardIcon(&blue, QStyle::SP_FileDialogInfoView);
    QIcon::setThemeName(theme);
    // The theme change made blue be asked a third time.
    EXPECT_EQ(blue.asked, 3);

    // One style sheet naming an icon per widget.
    QWidget parent;
    QString sheet;
    QWidget* children[2];
    const QColor colours[2] = {Qt::red, Qt::blue};
    for (int i = 0; i < 2; ++i) {
        QPixmap picture(16, 16);
        picture.fill(colours[i]);
        // The icons are PNGs in the test's temporary folder, named by url() in the sheet.
        const QString file = Qs(folder_ / ("icon" + std::to_string(i) + ".png"));
        ASSERT_TRUE(picture.save(file));
        sheet += QStringLiteral("#child%1 { filedialog-infoview-icon: url(%2); }").arg(i).arg(file);
        children[i] = new QWidget(&parent);
        children[i]->setObjectName(QStringLiteral("child%1").arg(i));
    }
    parent.setStyleSheet(sheet);
    for (int i = 0; i < 2; ++i) {
        // ensurePolished applies the sheet before the child's style is read.
        children[i]->ensurePolished();
        EXPECT_EQ(IconColour(StandardIcon(children[i]->style(), QStyle::SP_FileDialogInfoView, children[i])),
                  colours[i])
            << i;
    }
}

// A WebDAV server of the test run's own on the loopback interface, with a folder of reports
// that the home's bookmarks name as a Web folder.
class csWebFoldersDialog : public csFileDialog
{
  protected:
    static void SetUpTestSuite()
    {
        // One server for the whole suite. Its folder carries the process id, so concurrent runs do
        // not share it. The statics live on the heap and are deleted in TearDownTestSuite.
        serverFolder_ =
            new std::string(fs::temp_directory_path() / ("cs-file-dialog." + std::to_string(getpid())));
        server_ = new webdav_test::DavServer(*serverFolder_);
    }
    static void TearDownTestSuite()
    {
        delete server_;
        std::error_code ignored;
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the teardown.
        fs::remove_all(*serverFolder_, ignored);
        delete serverFolder_;
    }
    void SetUp() override
    {
        csFileDialog::SetUp();
        // ASSERT in SetUp stops the test when the server did not start, and shows the server's
        // reason.
        ASSERT_TRUE(server_->Running()) << server_->Failure();
        fs::create_directories(server_->File("/rw/reports/sub"));
        // b.rpt, A.RPT and C.rpt match the Reports filter and notes.txt does not; sub holds
        // deep.rpt. Each file's content is its own name.
        for (const char* name : {"b.rpt", "notes.txt", "A.RPT", "C.rpt", "sub/deep.rpt"})
            std::ofstream(server_->File(std::string("/rw/reports/") + name)) << name;
        const std::string address = server_->Url("/rw/reports/");
        file(".config/gtk-3.0/bookmarks", "dav" + address.substr(4) + " Reports\n");
    }
    static QString Url(const std::string& path) { return QString::fromStdString(server_->Url(path)); }

    static std::string* serverFolder_;
    static webdav_test::DavServer* server_;
};
// Both statics start null and are set in SetUpTestSuite.
std::string* csWebFoldersDialog::serverFolder_ = nullptr;
webdav_test::DavServer* csWebFoldersDialog::server_ = nullptr;

// Lets the window's thread run until the list's read of a folder ended.
void WaitForRead(CWebFolderListCtrl* list)
{
    // qWaitFor processes events while it polls, for at most 60 s; Settle then lets the list's
    // updates land. The ASSERT returns from this helper only.
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->Reading(); }, 60000));
    Settle();
}

QStringList Names(CWebFolderListCtrl* list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

TEST_F(csWebFoldersDialog, ViewBrowsesAndAcceptsAnAddress)
{
    // The boxes are made first, so every box shown during the test is recorded.
    forms::testing::ScriptedMessageBoxes boxes;
    CSVaultpick vaultpick(true, "rpt", "", 0, kFilters, nullptr, 0x1F);
    vaultpick.SetInitialFolder(Qs(documents_));
    QFileDialog* dialog = Show(vaultpick);
    vaultpick.Places()->Button(kWebFolders)->click();
    WebFolderView* view = vaultpick.WebView();
    ASSERT_NE(view, nullptr);
    CWebFolderListCtrl* list = view->List();
    EXPECT_EQ(vaultpick.GetViewMode(), CSVaultpick::WebFoldersView);
    EXPECT_TRUE(list->isVisible());
    // At the root the place combo reads "Web Folders", and the folder combo of the dialog is
    // hidden.
    EXPECT_EQ(view->PlaceCombo()->currentText(), "Web Folders");
    EXPECT_FALSE(uilib::FindControl(dialog, kFolderCombo)->isVisible());
    // Up is disabled at the root, and the preview pane is disabled in the web view.
    EXPECT_FALSE(Button(dialog, kUpOneLevel)->isEnabled());
    EXPECT_FALSE(Button(dialog, kPreviewPane)->isEnabled());
    EXPECT_EQ(Names(list), QStringList({"Reports"}));

    // OK must be enabled for the typed text. WaitForRead follows because a listing arrives later,
    // not at the click.
    auto typeAndOk = [&](const QString& text) {
        NameBox(dialog)->setText(text);
        ASSERT_TRUE(Button(dialog, kOk)->isEnabled()) << text.toStdString();
        Button(dialog, kOk)->click();
        WaitForRead(list);
    };
    // A folder typed with "/" opens; folders come first, then the files of the current type.
    typeAndOk("reports/");
    // Folders come first, then the files of the Reports type. The order A.RPT, b.rpt, C.rpt
    // ignores case, and notes.txt is filtered out.
    EXPECT_EQ(Names(list), QStringList({"sub", "A.RPT", "b.rpt", "C.rpt"}));
    // Column 1 holds the file's full address on the server.
    EXPECT_EQ(list->topLevelItem(2)->text(1), Url("/rw/reports/b.rpt"));
    EXPECT_TRUE(Button(dialog, kUpOneLevel)->isEnabled());
    EXPECT_EQ(view->CurrentAddress(), Url("/rw/reports/"));
    typeAndOk("sub/");
    EXPECT_EQ(Names(list), QStringList({"deep.rpt"}));
    // ".." goes up one level and empties the name box.
    typeAndOk("..");
    EXPECT_EQ(Names(list).first(), "sub");
    EXPECT_EQ(NameBox(dialog)->text(), "");

    // Another file type lists every file.
    auto* types = qobject_cast<QComboBox*>(uilib::FindControl(dialog, kFileTypeCombo));
    // selectNameFilter on its own does not emit filterSelected, so the signal is emitted by hand,
    // as a user's choice would emit it.
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    emit dialog->filterSelected(dialog->nameFilters().at(1));
    EXPECT_TRUE(Names(list).contains("notes.txt"));
    dialog->selectNameFilter(dialog->nameFilters().at(0));
    emit dialog->filterSelected(dialog->nameFilters().at(0));
    EXPECT_EQ(types->currentIndex(), 0);

    // "missing" gets the default extension and is not found: one box titled Open, and the view
    // stays where it was.
    typeAndOk("missing");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].prompt,
              "missing.rpt\nFile not found.\nPlease verify the correct file name was given.");
    EXPECT_EQ(boxes.Shown()[0].title, "Open");
    EXPECT_EQ(boxes.Shown()[0].style, forms::msg::Exclamation);
    EXPECT_EQ(vaultpick.GetViewMode(), CSVaultpick::WebFoldersView);

    // Choosing a file accepts its address.
    QTimer::singleShot(0, dialog, [&] { typeAndOk("b"); });
    EXPECT_EQ(vaultpick.DoModal(), kOk);
    // The path is the full address with .rpt added, and the file name is its last segment.
    EXPECT_EQ(vaultpick.GetPathName(), Url("/rw/reports/b.rpt"));
    EXPECT_EQ(vaultpick.GetFileName(), "b.rpt");

    // Up at the root is not offered.
    Button(dialog, kUpOneLevel)->click();
    // One level up from reports is the root, with only the Reports bookmark.
    EXPECT_EQ(Names(list), QStringList({"Reports"}));
    EXPECT_FALSE(Button(dialog, kUpOneLevel)->isEnabled());

    // A local path leaves the view for the dialog's own files.
    typeAndOk(Qs(documents_ / "Archive"));
    // Typing a local folder switches the mode back to ShellView and opens that folder in the
    // dialog's own list.
    EXPECT_EQ(vaultpick.GetViewMode(), CSVaultpick::ShellView);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(dialog->directory().absolutePath(), Qs(documents_ / "Archive"));
}

TEST_F(csWebFoldersDialog, ChosenDocumentIsNamedByItsServerAddress)
{
    fs::create_directories(server_->File("/rw/odd"));
    for (const char* name :
         {"a#b.rpt", "50%41.rpt", "50A.rpt", "x y.rpt", "~notes.rpt", "a\\b.rpt", "a\nb.rpt", "a b.rpt"})
        std::ofstream(server_->File(std::string("/rw/odd/") + name)) << name;
    // Only the Odd bookmark is offered, so row 0 of the root is that folder.
    file(".config/gtk-3.0/bookmarks", "dav" + server_->Url("/rw/odd/").substr(4) + " Odd\n");
    // A name chosen from the list is the listed document, and its name the listed name,
    // whatever it looks like (a home path, a Windows path, a line break the name box shows as
    // a blank); a name typed is a name in the folder. A document is saved only under a name
    // the upload takes: the dialog refuses the others, with a message.
    enum How { DoubleClicked, SelectedAndOk, Typed };
    struct Case {
        bool open;
        How how;
        const char* name;
        const char* address; // none when the dialog refuses the name
        const char* fileName;
    };
    // Addresses are percent-encoded: # becomes %23, % becomes %25, a blank %20, a backslash %5C
    // and a line break %0A, while ~ and letters stay. So 50%41.rpt becomes 50%2541.rpt and is
    // never confused with 50A.rpt.
    const Case cases[] = {
        {true, DoubleClicked, "a#b.rpt", "/rw/odd/a%23b.rpt", "a#b.rpt"},
        {true, DoubleClicked, "50%41.rpt", "/rw/odd/50%2541.rpt", "50%41.rpt"},
        {true, DoubleClicked, "50A.rpt", "/rw/odd/50A.rpt", "50A.rpt"},
        {true, DoubleClicked, "x y.rpt", "/rw/odd/x%20y.rpt", "x y.rpt"},
        {true, DoubleClicked, "~notes.rpt", "/rw/odd/~notes.rpt", "~notes.rpt"},
        {true, SelectedAndOk, "~notes.rpt", "/rw/odd/~notes.rpt", "~notes.rpt"},
        {false, SelectedAndOk, "~notes.rpt", "/rw/odd/~notes.rpt", "~notes.rpt"},
        {true, DoubleClicked, "a\\b.rpt", "/rw/odd/a%5Cb.rpt", "a\\b.rpt"},
        {true, DoubleClicked, "a\nb.rpt", "/rw/odd/a%0Ab.rpt", "a\nb.rpt"},
        {true, SelectedAndOk, "a\nb.rpt", "/rw/odd/a%0Ab.rpt", "a\nb.rpt"},
        {true, SelectedAndOk, "a b.rpt", "/rw/odd/a%20b.rpt", "a b.rpt"},
        {false, SelectedAndOk, "a b.rpt", "/rw/odd/a%20b.rpt", "a b.rpt"},
        {false, SelectedAndOk, "a\\b.rpt", nullptr, nullptr},
        {false, SelectedAndOk, "a\nb.rpt", nullptr, nullptr},
        {false, Typed, "new#1", "/rw/odd/new%231.rpt", "new#1.rpt"},
        {false, Typed, "50%41.rpt", "/rw/odd/50%2541.rpt", "50%41.rpt"},
    };
    for (const Case& c : cases) {
        // how prints as its number: 0 for double-clicked, 1 for selected and OK, 2 for typed.
        SCOPED_TRACE(std::string(c.name) + (c.open ? " opened" : " saved") + " as " + std::to_string(c.how));
        forms::testing::ScriptedMessageBoxes boxes;
        CSVaultpick vaultpick(c.open, "rpt", "", 0, kFilters, nullptr, 0x1F);
        vaultpick.SetInitialFolder(Qs(documents_));
        QFileDialog* dialog = Show(vaultpick);
        vaultpick.Places()->Button(kWebFolders)->click();
        CWebFolderListCtrl* list = vaultpick.WebView()->List();
        // Row 0 of the root is the Odd bookmark; double-clicking it opens that folder.
        DoubleClick(list, 0);
        WaitForRead(list);
        // indexOf gives -1 for a name not listed, and only a typed name may be missing from the
        // list.
        const int row = int(Names(list).indexOf(c.name));
        EXPECT_TRUE(c.how == Typed || row >= 0);
        // A run the choice did not end is cancelled, so that a fault fails instead of hanging.
        QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); });
        // Runs inside DoModal's event loop once it starts.
        QTimer::singleShot(0, dialog, [&] {
            if (c.how == Typed) {
                NameBox(dialog)->setText(c.name);
                Button(dialog, kOk)->click();
                return;
            }
            // A name missing from the list ends the run at once, and the EXPECT above has already
            // failed.
            if (row < 0)
                return dialog->reject();
            if (c.how == DoubleClicked) {
                DoubleClick(list, row);
                return;
            }
            // The row is made current and then OK is pressed, without any double click.
            list->setCurrentItem(list->topLevelItem(row));
            Button(dialog, kOk)->click();
            // A name refused leaves the dialog open: the run ends there.
            dialog->reject();
        });
        // A refused name: the queued reject ends DoModal with Cancel, after exactly one message
        // naming the file.
        if (!c.address) {
            EXPECT_EQ(vaultpick.DoModal(), kCancel);
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].prompt.toStdString(),
                      std::string(c.name) +
                          "\nA document in a Web folder cannot be saved under this name.\nPlease choose "
                          "another name.");
            // WebDocumentSegment is empty for the same name, so the dialog and the upload refuse
            // the same names.
            EXPECT_TRUE(cs::WebDocumentSegment(u16(c.name)).empty()) << "the upload takes the name";
            continue;
        }
        EXPECT_EQ(vaultpick.DoModal(), kOk);
        EXPECT_EQ(vaultpick.GetViewMode(), CSVaultpick::WebFoldersView);
        EXPECT_EQ(vaultpick.GetPathName(), Url(c.address));
        EXPECT_EQ(vaultpick.GetFileName().toStdString(), c.fileName);
        EXPECT_TRUE(boxes.Shown().empty());
        if (!c.open) {
            // The upload takes the name the dialog gave, into the document the dialog named.
            const std::string segment = cs::WebDocumentSegment(vaultpick.GetFileName().toStdU16String());
            EXPECT_EQ(Url("/rw/odd/" + segment), Url(c.address));
            std::ofstream(folder_ / "saved.rpt") << "saved";
            // After the upload to that address, the server's file under the plain, decoded name
            // holds "saved".
            EXPECT_EQ(cs::UploadFileToUrl((folder_ / "saved.rpt").u16string(),
                                          u16(server_->Url("/rw/odd/" + segment))),
                      cs::Success);
            EXPECT_EQ(webdav_test::ReadFile(server_->File(std::string("/rw/odd/") + c.fileName)), "saved");
        }
    }
}

// A Web folder whose server, standing for a host on the Internet, redirects its listing into
// a service on this machine is not listed: the dialog says where the server sent it, naming
// both addresses, and stays where it was.
TEST_F(csWebFoldersDialog, AFolderRedirectedIntoThisMachineIsRefusedWithAMessage)
{
    // The hostile server stands for the remote host; its own port is what the classifier below
    // tells apart.
    webdav_test::HostileServer remote;
    ASSERT_TRUE(remote.Running());
    const std::string remoteUrl = remote.Url("");
    const int remotePort = std::stoi(remoteUrl.substr(remoteUrl.rfind(':') + 1));
    // Only the hostile server's port counts as Internet; every other address is classified as
    // usual, so the loopback DAV server counts as this machine.
    webdav::SetReachClassifier([remotePort](const std::string& numeric, int port) {
        return port == remotePort ? webdav::Reach::Internet : webdav::ReachOfAddress(numeric);
    });
    // The remote's listing redirects into the local DAV server's reports folder.
    remote.SetRedirect(server_->Url("/rw/reports/"));
    file(".config/gtk-3.0/bookmarks", "dav" + remote.Url("/redirect/reports/").substr(4) + " Remote\n");
    forms::testing::ScriptedMessageBoxes boxes;
    CSVaultpick vaultpick(true, "rpt", "", 0, kFilters, nullptr, 0x1F);
    vaultpick.SetInitialFolder(Qs(documents_));
    Show(vaultpick);
    vaultpick.Places()->Button(kWebFolders)->click();
    CWebFolderListCtrl* list = vaultpick.WebView()->List();
    EXPECT_EQ(Names(list), QStringList({"Remote"}));
    DoubleClick(list, 0);
    WaitForRead(list);
    EXPECT_EQ(Names(list), QStringList({"Remote"})) << "the root stays";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string said = boxes.Shown()[0].prompt.toStdString();
    // The message must name both the address asked for and the address the redirect pointed to.
    EXPECT_NE(said.find(remote.Url("/redirect/reports/")), std::string::npos) << said;
    EXPECT_NE(said.find(server_->Url("/rw/reports/")), std::string::npos) << said;
    // An empty classifier puts back the default, so later tests are not affected.
    webdav::SetReachClassifier({});
}

// A Web folder whose server takes the request and never answers in full is read off the
// window's thread: the dialog goes on, shows the read in progress and stops it when the user
// cancels, closes the dialog or leaves it.
TEST_F(csWebFoldersDialog, StalledListingIsShownInProgressAndStops)
{
    struct Case {
        const char* name;
        StallingServer::Mode mode;
        std::function<void(CSVaultpick&, QFileDialog*)> stop;
    };
    const Case cases[] = {
        {"Cancel of the progress row", StallingServer::Silent,
         [](CSVaultpick& vaultpick, QFileDialog*) {
             // The progress row's own button box holds the Cancel that stops the read.
             auto* cancel = vaultpick.WebView()->List()->ProgressRow()->findChild<QDialogButtonBox*>();
             ASSERT_NE(cancel, nullptr);
             cancel->button(QDialogButtonBox::Cancel)->click();
         }},
        {"Cancel of the dialog", StallingServer::Dripping,
         [](CSVaultpick& vaultpick, QFileDialog* dialog) {
             // The Cancel click is queued into DoModal's loop, since DoModal blocks.
             QTimer::singleShot(0, dialog, [dialog] { Button(dialog, kCancel)->click(); });
             EXPECT_EQ(vaultpick.DoModal(), kCancel);
         }},
        {"another place", StallingServer::Dripping,
         [](CSVaultpick& vaultpick, QFileDialog*) { vaultpick.Places()->Button(kMyDocuments)->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per case, so Accepted and ClosedByClient count from zero for that case.
        StallingServer server(c.mode);
        // An empty URL means the server did not start.
        ASSERT_FALSE(server.Url("/").empty());
        file(".config/gtk-3.0/bookmarks", "dav" + server.Url("/reports/").substr(4) + " Stalled\n");
        CSVaultpick vaultpick(true, "rpt", "", 0, kFilters, nullptr, 0x1F);
        vaultpick.SetInitialFolder(Qs(documents_));
        QFileDialog* dialog = Show(vaultpick);
        vaultpick.Places()->Button(kWebFolders)->click();
        CWebFolderListCtrl* list = vaultpick.WebView()->List();
        DoubleClick(list, 0);
        // The window's thread goes on while the server holds the request.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.Accepted() == 1; }, 30000));
        Settle();
        EXPECT_TRUE(list->Reading());
        EXPECT_TRUE(list->ProgressRow()->isVisible());
        EXPECT_EQ(Names(list), QStringList({"Stalled"})); // the folder shown until the read ends

        c.stop(vaultpick, dialog);
        // Checked at once, without waiting: stopping ends the list's reading state right away.
        EXPECT_FALSE(list->Reading());
        EXPECT_FALSE(list->ProgressRow()->isVisible());
        // The request itself stopped.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.ClosedByClient() == 1; }, 30000));
        // The stalled folder stays listed only when the case left the dialog in the web view.
        if (vaultpick.GetViewMode() == CSVaultpick::WebFoldersView)
            EXPECT_EQ(Names(list), QStringList({"Stalled"}));
    }

    // A dialog closed for good while a read runs: the read stops and touches nothing.
    StallingServer server(StallingServer::Silent);
    file(".config/gtk-3.0/bookmarks", "dav" + server.Url("/reports/").substr(4) + " Stalled\n");
    {
        CSVaultpick vaultpick(true, "rpt", "", 0, kFilters, nullptr, 0x1F);
        Show(vaultpick);
        vaultpick.Places()->Button(kWebFolders)->click();
        DoubleClick(vaultpick.WebView()->List(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.Accepted() == 1; }, 30000));
    }
    // Destroying the dialog object while the read ran closed the connection to the server.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.ClosedByClient() == 1; }, 30000));
}

} // namespace

namespace
{
// Pictures of the dialog for a person to look at, in English and in Italian: the preview pane
// and the Web Folders view. Only when TESMOCAD_SCREENSHOTS names a folder (under a real display,
// e.g. xvfb-run with QT_QPA_PLATFORM=xcb).
TEST_F(csWebFoldersDialog, Screenshots)
{
    // Pictures are taken only when this environment variable names a folder.
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    // mkpath makes the folder and any missing parents.
    QDir().mkpath(target);
    // Every place: a local favourite beside the Web folders, one of them on a server that stalls.
    StallingServer stalling(StallingServer::Silent);
    // Three bookmarks: the local Archive, the DAV server's Reports and the stalling server's
    // Stalled.
    file(".config/gtk-3.0/bookmarks",
         QUrl::fromLocalFile(Qs(documents_ / "Archive")).toString().toStdString() + " Archive\ndav" +
             server_->Url("/rw/reports/").substr(4) + " Reports\ndav" + stalling.Url("/reports/").substr(4) +
             " Stalled\n");
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    const HINSTANCE italian = FindResourceDllForUserDefault(VaultpickModule());
    setenv("LC_ALL", "C", 1);
    ASSERT_NE(italian, nullptr);
    for (const auto& [language, module] : {std::pair{"en", VaultpickModule()}, std::pair{"it", italian}}) {
        // The handle is set before each dialog is built, so its strings are in that language.
        framework::SetResourceHandle(module);
        {
            CSVaultpick vaultpick(true, "rpt", "", 0, kFilters, nullptr, 0x1F);
            vaultpick.SetInitialFolder(Qs(documents_));
            QFileDialog* dialog = Show(vaultpick);
            Button(dialog, kPreviewPane)->click();
            Select(dialog, "Plan.rpt");
            Settle();
            // grab renders the dialog into a pixmap, and the .png suffix selects the file format.
            dialog->grab().save(target + QStringLiteral("/file_dialog_preview_%1.png").arg(language));
            Button(dialog, kPropertiesPane)->click();
            Settle();
            dialog->grab().save(target + QStringLiteral("/file_dialog_properties_%1.png").arg(language));
        }
        // Open and save runs at the size the dialog opens, in the details view.
        for (bool open : {true, false}) {
            CSVaultpick vaultpick(open, "rpt", "", 0, kFilters, nullptr, 0x1F);
            vaultpick.SetInitialFolder(Qs(documents_));
            QFileDialog* dialog = vaultpick.SystemDialog();
            dialog->show();
            Select(dialog, "Plan.rpt");
            Button(dialog, kDetailsView)->click();
            // The pause gives the details view time to lay out before the picture is taken.
            QTest::qWait(200);
            const QString run = open ? QStringLiteral("open") : QStringLiteral("save");
            dialog->grab().save(target + QStringLiteral("/file_dialog_%1_%2.png").arg(run, language));
            vaultpick.Places()->Button(kWebFolders)->click();
            // Typing "reports/" and OK opens the Reports folder in the web view.
            NameBox(dialog)->setText("reports/");
            Button(dialog, kOk)->click();
            WaitForRead(vaultpick.WebView()->List());
            dialog->grab().save(target +
                                QStringLiteral("/file_dialog_web_folders_%1_%2.png").arg(run, language));
            // The reading picture is taken only in the open runs.
            if (!open)
                continue;
            // A folder being read: the progress row with its Cancel.
            CWebFolderListCtrl* list = vaultpick.WebView()->List();
            // Up leads back to the root, where the Stalled bookmark is listed.
            Button(dialog, kUpOneLevel)->click();
            WaitForRead(list);
            DoubleClick(list, int(Names(list).indexOf("Stalled")));
            // The pause lets the progress row appear while the stalling server holds the request.
            QTest::qWait(300);
            dialog->grab().save(target +
                                QStringLiteral("/file_dialog_web_folders_reading_%1.png").arg(language));
            // The stalled read is stopped before the dialog object is destroyed at the end of the
            // loop body.
            list->CancelRead();
        }
    }
    // The handle is set back to the module before the Italian satellite is freed.
    framework::SetResourceHandle(VaultpickModule());
    FreeLibrary(italian);
}
} // namespace
