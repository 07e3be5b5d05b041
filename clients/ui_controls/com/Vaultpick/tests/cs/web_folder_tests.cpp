// The Web Folders tree: the desktop's bookmarks at the root, WebDAV folders below them,
// against a real server.
#include "cs_fixture.h"

#include "cs/web_folder_collection.h"
#include "webdav/tests/dav_server.h"

#include "com/ole.h"

#include <fstream>

namespace
{
namespace fs = std::filesystem;

class csWebFolders : public CsTest
{
  protected:
    // Started once per suite, so files written through File() during one test are not removed by
    // TearDown and stay on the server for later tests.
    static void SetUpTestSuite() { server_.Start("cs-web-folders"); }
    static void TearDownTestSuite() { server_.Stop(); }
    void SetUp() override
    {
        CsTest::SetUp();
        // Stops the test, printing the server's reason, when the suite server never came up.
        ASSERT_TRUE(server_->Running()) << server_->Failure();
        const fs::path home = folder_ / "home";
        fs::create_directories(home / ".config" / "gtk-3.0");
        const std::string port = server_->Url("").substr(std::string("http://127.0.0.1:").size());
        std::ofstream(home / ".config" / "gtk-3.0" / "bookmarks")
            << "file:///tmp Local\n"
            << "dav://127.0.0.1:" << port << "/rw/web/ Reports\n"
            << "http://127.0.0.1:" << port << "/basic/ Private\n";
        // An empty saved value means the variable was unset, and TearDown then leaves it unset.
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
            savedXdg_ = xdg;
        unsetenv("XDG_CONFIG_HOME");
        home_ = std::make_unique<webdav_test::ScopedHome>(home.string());
        // Server content: a Sub folder and Plan.rpt under the Reports bookmark, and Secret.rpt
        // under the Private bookmark, which only lists after a netrc login.
        fs::create_directories(server_->File("/rw/web/Sub"));
        std::ofstream(server_->File("/rw/web/Plan.rpt")) << "plan";
        std::ofstream(server_->File("/basic/Secret.rpt")) << "secret";
    }
    void TearDown() override
    {
        home_.reset();
        if (!savedXdg_.empty())
            setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
        CsTest::TearDown();
    }
    // Sorted, so the comparisons do not depend on the order in which the server lists entries.
    static std::vector<std::u16string> names(const CWebFolderCollection& node)
    {
        std::vector<std::u16string> result;
        for (int i = 0; i < node.ChildCount(); ++i)
            result.push_back(node.Child(i)->DisplayName());
        std::sort(result.begin(), result.end());
        return result;
    }

    static webdav_test::SuiteServer server_;
    std::unique_ptr<webdav_test::ScopedHome> home_;
    std::string savedXdg_;
};
webdav_test::SuiteServer csWebFolders::server_;

TEST_F(csWebFolders, TheRootListsTheWebBookmarksAndTheyListTheServersFolders)
{
    CWebFolderCollection root;
    ASSERT_EQ(root.EnumerateChildren(), S_OK);
    ASSERT_EQ(root.ChildCount(), 2) << "the file bookmark is no Web folder";
    CWebFolderCollection* reports = root.Child(0);
    EXPECT_EQ(reports->DisplayName(), u"Reports");
    EXPECT_EQ(reports->Address(), u16(server_->Url("/rw/web/")));
    EXPECT_EQ(reports->Parent(), &root);

    ASSERT_EQ(reports->EnumerateChildren(), S_OK);
    EXPECT_EQ(names(*reports), (std::vector<std::u16string>{u"Plan.rpt", u"Sub"}));
    // FindName ignores case, so "PLAN.RPT" finds Plan.rpt, and it gives -1 for a name that is
    // absent.
    const int plan = reports->FindName(u"PLAN.RPT");
    ASSERT_GE(plan, 0);
    EXPECT_EQ(reports->Child(plan)->Address(), u16(server_->Url("/rw/web/Plan.rpt")));
    EXPECT_FALSE(reports->Child(plan)->HasFolder());
    EXPECT_EQ(reports->Child(plan)->EnumerateChildren(), E_FAIL) << "a document lists nothing";
    // ContainsName also ignores case but matches whole names only, so "Su" does not match Sub.
    EXPECT_TRUE(reports->ContainsName(u"sub"));
    EXPECT_FALSE(reports->ContainsName(u"Su"));
    EXPECT_EQ(reports->FindName(u"missing"), -1);

    CWebFolderCollection* sub = reports->Child(reports->FindName(u"Sub"));
    EXPECT_EQ(sub->EnumerateChildren(), S_OK);
    EXPECT_EQ(sub->ChildCount(), 0);

    // Listed again, a folder holds what the server holds now.
    std::ofstream(server_->File("/rw/web/Later.rpt")) << "later";
    ASSERT_EQ(reports->EnumerateChildren(), S_OK);
    EXPECT_EQ(names(*reports), (std::vector<std::u16string>{u"Later.rpt", u"Plan.rpt", u"Sub"}));
}

TEST_F(csWebFolders, ARefusedListingIsAnEmptyFolderUntilTheNetrcLogsIn)
{
    CWebFolderCollection root;
    ASSERT_EQ(root.EnumerateChildren(), S_OK);
    // The server refuses this listing, yet EnumerateChildren still returns S_OK with no children.
    CWebFolderCollection* secret = root.Child(root.FindName(u"private"));
    EXPECT_EQ(secret->EnumerateChildren(), S_OK);
    EXPECT_EQ(secret->ChildCount(), 0);

    // Written to the fake home, so the next listing can log in with it.
    std::ofstream(folder_ / "home" / ".netrc") << server_->Netrc();
    ASSERT_EQ(secret->EnumerateChildren(), S_OK);
    EXPECT_EQ(names(*secret), std::vector<std::u16string>{u"Secret.rpt"});
}

TEST_F(csWebFolders, AFolderTheServerDoesNotHaveIsAFailureWithNoChildren)
{
    CWebFolderCollection root;
    CWebFolderCollection gone(&root, u"Gone", u16(server_->Url("/rw/gone/")), true);
    // A folder the server lacks fails with STG_E_FILENOTFOUND, unlike a refused listing, and still
    // has no children.
    EXPECT_EQ(gone.EnumerateChildren(), STG_E_FILENOTFOUND);
    EXPECT_EQ(gone.ChildCount(), 0);
}
} // namespace
