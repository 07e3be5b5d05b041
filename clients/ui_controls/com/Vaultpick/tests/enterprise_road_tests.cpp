// The roads of the repository page through the file dialog control, as a user walks them on
// a repository the tool made: logging on, a new folder, saving over a report, a folder
// without the add right, and opening a report to download it.
#include "download_util_interfaces.h"
#include "enterprise_test_support.h"
#include "forms/testing.h"
#include "vaultpick_interfaces.h"

#include "uilib/control_id.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTreeWidget>

#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;
using repotest::readFile;
using repotest::repotool;

namespace
{
// This is passed as both page arguments of SaveAs and Open, and get_SelectedPageID later reports
// it back.
constexpr LONG kEnterprise = 0x400000;
// This is passed in the flags argument of SaveAs; the save test then expects the replace question.
constexpr LONG kOverwritePrompt = 0x2;

// The fixture builds the same repository as the page tests, but with stored content the download
// test checks. It also creates a Vaultpick for each test.
class enterpriseRoad : public EnterpriseFixture
{
  protected:
    void SetUp() override
    {
        EnterpriseFixture::SetUp();
        const fs::path file = fs::path(folder_) / "stored.rpt";
        std::ofstream(file) << "stored report";
        ASSERT_EQ(repotool("put Sales " + file.string() + " Reports/Summary"), 0);
        ASSERT_EQ(repotool("mkdir Sales Locked"), 0);
        ASSERT_EQ(repotool("deny Sales Locked alice"), 0);
        ASSERT_EQ(CoCreateInstance(CLSID_Vaultpick, nullptr, CLSCTX_ALL, ISVaultpick::iid,
                                   reinterpret_cast<void**>(vaultpick_.out())),
                  S_OK);
    }
    void TearDown() override
    {
        vaultpick_.Release();
        EnterpriseFixture::TearDown();
    }
    static QTreeWidget* list(QDialog& dialog)
    {
        return dialog.findChild<QTreeWidget*>(QStringLiteral("objectList"));
    }
    static QTreeWidgetItem* row(QDialog& dialog, const char* name)
    {
        // The search matches exactly on column 0; null is returned when nothing matches, so
        // callers can ASSERT_TRUE on it.
        const auto found = list(dialog)->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    static void select(QDialog& dialog, const char* name)
    {
        QTreeWidgetItem* item = row(dialog, name);
        ASSERT_TRUE(item) << name;
        list(dialog)->setCurrentItem(item);
    }
    // As a mouse does it: the first click selects.
    static void doubleClick(QDialog& dialog, const char* name)
    {
        QTreeWidgetItem* item = row(dialog, name);
        ASSERT_TRUE(item) << name;
        // The row is made current before activation, so the page hears a selection before the
        // double click.
        list(dialog)->setCurrentItem(item);
        emit list(dialog)->itemActivated(item, 0);
    }
    // All four logon fields are filled in the order of the page test, and then the dialog is
    // accepted; only the password changes between calls.
    static void logOn(QDialog& dialog, const char* password)
    {
        qobject_cast<QComboBox*>(uilib::FindControl(&dialog, 1003))->setEditText(QStringLiteral("Sales"));
        qobject_cast<QLineEdit*>(uilib::FindControl(&dialog, 1005))->setText(QStringLiteral("alice"));
        qobject_cast<QLineEdit*>(uilib::FindControl(&dialog, 1006))->setText(QString::fromUtf8(password));
        auto* kinds = qobject_cast<QComboBox*>(uilib::FindControl(&dialog, 1004));
        kinds->setCurrentIndex(kinds->findText(QStringLiteral("Repository account")));
        Click(dialog, 1);
    }

    CComPtr<ISVaultpick> vaultpick_;
};
} // namespace

TEST_F(enterpriseRoad, SavingAReportIntoTheRepository)
{
    forms::testing::ScriptedMessageBoxes boxes;
    QString shownSystem, shownUser;
    bool stayedAfterWrongPassword = false;
    // The file dialog handler is nested inside the logon handler, and the new-folder handler
    // inside that. Each dialog appears only after the one before it succeeds.
    OnModalNamed(QStringLiteral("enterpriseLogonDialog"), [&](QDialog& logon) {
        shownSystem = qobject_cast<QComboBox*>(uilib::FindControl(&logon, 1003))->currentText();
        shownUser = qobject_cast<QLineEdit*>(uilib::FindControl(&logon, 1005))->text();
        // A wrong password first must leave the logon dialog open and raise the first message box.
        logOn(logon, "wrong-guess");
        stayedAfterWrongPassword = logon.isVisible();
        logOn(logon, "s3cret");
        OnModalNamed(QStringLiteral("QFileDialog"), [&](QDialog& dialog) {
            // A new folder: an empty name is refused, then Q1 is made and shown.
            OnModalNamed(QStringLiteral("newFolderDialog"), [&](QDialog& name) {
                Click(name, 1);
                qobject_cast<QLineEdit*>(uilib::FindControl(&name, 204))->setText(QStringLiteral("Q1"));
                Click(name, 1);
            });
            // The click on control 40962 brings up the new-folder dialog whose handler was set
            // just above.
            Click(dialog, 40962);
            EXPECT_TRUE(row(dialog, "Q1")) << "the new folder is listed";

            // A folder without the add right refuses the save.
            select(dialog, "Locked");
            // The name field is filled by hand, since Locked holds no document to select.
            qobject_cast<QLineEdit*>(uilib::FindControl(&dialog, 1152))->setText(QStringLiteral("Mine"));
            Click(dialog, 1);
            EXPECT_TRUE(dialog.isVisible());

            // Over the report: its title and folder, and the question before replacing it.
            doubleClick(dialog, "Reports");
            select(dialog, "Summary");
            EXPECT_EQ(qobject_cast<QLineEdit*>(uilib::FindControl(&dialog, 1152))->text(), "Summary");
            // Accepting over an existing document raises the replace question, the fourth recorded
            // box.
            Click(dialog, 1);
        });
    });
    CComBSTR name, folder;
    // SaveAs blocks while the nested handlers run and returns the chosen name and folder.
    ASSERT_EQ(vaultpick_->SaveAs(0, CComBSTR(u"Save report"), CComBSTR(u"Reports (*.rpt)|*.rpt"),
                                 CComBSTR(u".rpt"), CComBSTR(u""), CComBSTR(u""), 1, kOverwritePrompt,
                                 kEnterprise, kEnterprise, &name, &folder),
              S_OK);

    char host[256] = {};
    // The buffer is zeroed and one byte is kept back, so the host name is always terminated.
    gethostname(host, sizeof host - 1);
    // The logon dialog comes prefilled with this machine's host name and the effective user's
    // login name.
    EXPECT_EQ(shownSystem.toStdString(), host);
    EXPECT_EQ(shownUser.toStdString(), getpwuid(geteuid())->pw_name);
    EXPECT_TRUE(stayedAfterWrongPassword);
    std::vector<std::string> shown;
    for (const auto& box : boxes.Shown())
        shown.push_back(box.prompt.toStdString());
    // Exactly four boxes are expected: the failed logon, the empty folder name, the Locked
    // refusal, and the replace question.
    ASSERT_EQ(shown.size(), 4u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[0].find("wrong-guess"), std::string::npos) << "the failed logon never shows the password";
    EXPECT_EQ(shown[1], "Please specify a folder name.");
    EXPECT_EQ(shown[2],
              "\"Add objects to the folder\" right is required to save the document to folder \"Locked\".");
    EXPECT_EQ(shown[3], "\"Summary\" already exists.\nDo you want to replace it?");
    EXPECT_EQ(repotool("ls Sales Q1"), 0) << "the folder is in the repository";

    LONG page = 0;
    ASSERT_EQ(vaultpick_->get_SelectedPageID(&page), S_OK);
    EXPECT_EQ(page, kEnterprise);
    CComBSTR path, fileName;
    vaultpick_->get_PathName(&path);
    vaultpick_->get_FileName(&fileName);
    EXPECT_EQ(fileName.view(), u"Summary");
    EXPECT_TRUE(path.view().starts_with(u"vkcuid:///"));

    CComPtr<ISDownloadUtil> util;
    ASSERT_EQ(vaultpick_->get_DownloadUtil(&util), S_OK);
    CComPtr<IUnknown> session;
    ASSERT_EQ(vaultpick_->get_EnterpriseSession(&session), S_OK);
    CComPtr<ISEnterpriseDownloadUtil> repositoryUtil;
    // The repository download interface is taken from the same utility object, and it needs the
    // dialog's session before any transfer.
    ASSERT_EQ(
        util->QueryInterface(ISEnterpriseDownloadUtil::iid, reinterpret_cast<void**>(repositoryUtil.out())),
        S_OK);
    ASSERT_EQ(repositoryUtil->put_EnterpriseSession(session), S_OK);
    const fs::path local = fs::path(folder_) / "new.rpt";
    std::ofstream(local) << "new report";
    CComVariant stored;
    // Uploading to the chosen folder with the name Summary and VARIANT_TRUE replaces the stored
    // document; the tool then reads it back.
    ASSERT_EQ(util->CreateAndUploadFile(CComBSTR(com::ToUtf16(local.string())), CComVariant(path), fileName,
                                        CComBSTR(u".rpt"), VARIANT_TRUE, &stored),
              S_OK);
    ASSERT_EQ(repotool("get Sales Reports/Summary " + (fs::path(folder_) / "back.rpt").string()), 0);
    EXPECT_EQ(readFile(fs::path(folder_) / "back.rpt"), "new report");
}

TEST_F(enterpriseRoad, OpeningAReportAndDownloadingIt)
{
    forms::testing::ScriptedMessageBoxes boxes;
    OnModalNamed(QStringLiteral("enterpriseLogonDialog"), [&](QDialog& logon) {
        logOn(logon, "s3cret");
        OnModalNamed(QStringLiteral("QFileDialog"), [&](QDialog& dialog) {
            select(dialog, "Reports");
            Click(dialog, 1);
            // Accepting with only a folder selected is refused, and the dialog stays open.
            EXPECT_TRUE(dialog.isVisible()) << "a folder alone cannot be accepted";
            doubleClick(dialog, "Reports");
            ASSERT_TRUE(row(dialog, "Summary")) << "the folder opened";
            // Double-clicking the document accepts it and closes the dialog.
            doubleClick(dialog, "Summary");
        });
    });
    CComBSTR docPath;
    ASSERT_EQ(vaultpick_->Open(0, CComBSTR(u"Open report"), CComBSTR(u"Reports (*.rpt)|*.rpt"),
                               CComBSTR(u".rpt"), CComBSTR(u""), CComBSTR(u""), 1, 0, kEnterprise,
                               kEnterprise, &docPath),
              S_OK);
    CComBSTR path;
    vaultpick_->get_PathName(&path);
    EXPECT_TRUE(path.view().starts_with(u"vkcuid:///"));

    CComPtr<ISDownloadUtil> util;
    ASSERT_EQ(vaultpick_->get_DownloadUtil(&util), S_OK);
    CComPtr<IUnknown> session;
    vaultpick_->get_EnterpriseSession(&session);
    CComPtr<ISEnterpriseDownloadUtil> repositoryUtil;
    ASSERT_EQ(
        util->QueryInterface(ISEnterpriseDownloadUtil::iid, reinterpret_cast<void**>(repositoryUtil.out())),
        S_OK);
    ASSERT_EQ(repositoryUtil->put_EnterpriseSession(session), S_OK);
    const fs::path local = fs::path(folder_) / "fetched.rpt";
    // The path is the document's own URI, so the download fetches the content stored in SetUp.
    ASSERT_EQ(util->DownloadFile(CComVariant(path), CComBSTR(com::ToUtf16(local.string()))), S_OK);
    EXPECT_EQ(readFile(local), "stored report");
}

// Pictures for a person to look at: the logon dialog, the repository page with its browser
// and the new-folder dialog. Only when TESMOCAD_SCREENSHOTS names a folder (under a real
// display, e.g. xvfb-run with QT_QPA_PLATFORM=xcb); run with LC_ALL=it_IT.UTF-8 for the
// Italian pictures, which the module's satellite speaks from the start.
TEST_F(enterpriseRoad, Screenshots)
{
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    // Without the variable the test is skipped, so ordinary runs write no files.
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    QDir().mkpath(target);
    // Any LC_ALL starting with "it" gives the "it" suffix; anything else gives "en".
    const QString language = qEnvironmentVariable("LC_ALL").startsWith(QStringLiteral("it")) ? "it" : "en";
    // Five passes of the event loop let layout and painting finish before a window is grabbed.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // Each picture is written as target/name_language.png, and a failed write is a non-fatal
    // failure.
    const auto save = [&](QWidget& window, const char* name) {
        settle();
        EXPECT_TRUE(
            window.grab().save(target + QStringLiteral("/%1_%2.png").arg(QString::fromUtf8(name), language)));
    };
    OnModalNamed(QStringLiteral("enterpriseLogonDialog"), [&](QDialog& logon) {
        qobject_cast<QComboBox*>(uilib::FindControl(&logon, 1003))->setEditText(QStringLiteral("Sales"));
        qobject_cast<QLineEdit*>(uilib::FindControl(&logon, 1006))->setText(QStringLiteral("s3cret"));
        save(logon, "logon_dialog");
        logOn(logon, "s3cret");
        OnModalNamed(QStringLiteral("QFileDialog"), [&](QDialog& dialog) {
            doubleClick(dialog, "Reports");
            select(dialog, "Summary");
            save(dialog, "enterprise_page");
            OnModalNamed(QStringLiteral("newFolderDialog"), [&](QDialog& name) {
                qobject_cast<QLineEdit*>(uilib::FindControl(&name, 204))->setText(QStringLiteral("Q1"));
                save(name, "new_folder_dialog");
                // The new-folder dialog is closed through control 2, so no folder is made.
                Click(name, 2);
            });
            Click(dialog, 40962);
            // The file dialog is rejected, so the SaveAs result below is not checked.
            dialog.reject();
        });
    });
    CComBSTR name, folder;
    vaultpick_->SaveAs(0, CComBSTR(u""), CComBSTR(u"Reports (*.rpt)|*.rpt"), CComBSTR(u".rpt"), CComBSTR(u""),
                       CComBSTR(u""), 1, kOverwritePrompt, kEnterprise, kEnterprise, &name, &folder);
}
