// WebDavDownloadUtil created by its ProgID and driven against a WebDAV server the test
// starts (lighttpd, see platform/webdav/tests/dav_server.h).
#include "com/tests/module_copy.h"
#include "userfile/tests/user_file_property.h"
#include "webdav/tests/dav_server.h"
#include "webdav/tests/hostile_server.h"

#include "download_util.h"
#include "value_owner.h"

#include "com/error_info.h"
#include "com/ole.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/utf.h"
#include "com/variant.h"

#include <filesystem>
#include <memory>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

using webdav_test::ReadFile;
using webdav_test::WriteFile;

// Addresses and folders travel as VARIANT strings, so the UTF-8 test text is converted to UTF-16
// and wrapped in a BSTR variant.
CComVariant textVariant(const std::string& text)
{
    return CComVariant(com::ToUtf16(text).c_str());
}

// The code the utility answers when an address argument is not an acceptable URL string; the tests
// below pair it with that description.
constexpr HRESULT notAUrl = HRESULT(0x80040204);

class webdavDownloadUtil : public ModuleCopyTest
{
  protected:
    // One server serves the whole suite; each SetUp only checks it is still running and reports
    // its start failure otherwise.
    static void SetUpTestSuite() { server_.Start("vaultpick-webdav"); }
    static void TearDownTestSuite() { server_.Stop(); }
    // Each test gets a fresh module copy, a new utility created through its ProgID and an empty
    // local folder for the files it moves.
    void SetUp() override
    {
        ModuleCopyTest::SetUp();
        ASSERT_TRUE(server_->Running()) << server_->Failure();
        installCopy(VAULTPICK_MODULE, "module", {});
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"QuarzelReports.WebDavDownloadUtil", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ISDownloadUtil::iid, util_.out()),
                  S_OK);
        local_ = fs::path(folder_) / "local";
        fs::create_directories(local_);
        // No netrc of the user's logs in.
        fs::create_directories(fs::path(folder_) / "home");
        home_ = std::make_unique<webdav_test::ScopedHome>(folder_ + "/home");
    }
    void TearDown() override
    {
        // Tear-down runs in reverse of SetUp: the home first, then the utility, then the base
        // class's tear-down.
        home_.reset();
        util_.Release();
        ModuleCopyTest::TearDown();
    }
    static std::string url(const std::string& path) { return server_->Url(path); }
    HRESULT download(const std::string& address, const fs::path& to)
    {
        return util_->DownloadFile(textVariant(address), CComBSTR(to.u16string().c_str()));
    }
    HRESULT upload(const fs::path& from, const std::string& address)
    {
        return util_->UploadFile(CComBSTR(from.u16string().c_str()), textVariant(address));
    }
    // Paths and names become BSTR arguments, overwrite maps to VARIANT_TRUE or VARIANT_FALSE, and
    // made receives the new document's address.
    HRESULT create(const fs::path& from, const VARIANT& folder, const char16_t* name,
                   const char16_t* extension, bool overwrite, CComVariant* made)
    {
        return util_->CreateAndUploadFile(CComBSTR(from.u16string().c_str()), folder, CComBSTR(name),
                                          CComBSTR(extension), overwrite ? VARIANT_TRUE : VARIANT_FALSE,
                                          made);
    }
    // The thread's error information: its description and source, none when there is none.
    static std::optional<std::pair<std::u16string, std::u16string>> errorInfo()
    {
        // Because GetErrorInfo clears the thread's error object, each call reports only what was
        // set since the last one, and a second call in a row sees nothing.
        CComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, &info) != S_OK || !info)
            return std::nullopt;
        CComBSTR description, source;
        info->GetDescription(&description);
        info->GetSource(&source);
        return std::make_pair(std::u16string(description.view()), std::u16string(source.view()));
    }

    static webdav_test::SuiteServer server_;
    CComPtr<ISDownloadUtil> util_;
    fs::path local_;
    std::unique_ptr<webdav_test::ScopedHome> home_;
};
webdav_test::SuiteServer webdavDownloadUtil::server_;

TEST_F(webdavDownloadUtil, DocumentsRoundTripByteForByte)
{
    // Byte i holds i*31 mod 256, e.g. i=9 gives 279-256=23; as 31 is odd, each run of 256 bytes
    // holds every byte value.
    std::string fiveK;
    for (int i = 0; i < 5 * 1024; ++i)
        fiveK.push_back(char(i * 31 % 256));
    // The second pass sends an empty document; the size in the path (trip5120.bin, trip0.bin)
    // keeps the two apart.
    for (const std::string& bytes : {fiveK, std::string()}) {
        SCOPED_TRACE(bytes.size());
        const std::string path = "/rw/trip" + std::to_string(bytes.size()) + ".bin";
        WriteFile(local_ / "out.bin", bytes);
        ASSERT_EQ(upload(local_ / "out.bin", url(path)), S_OK);
        EXPECT_EQ(ReadFile(server_->File(path)), bytes);
        ASSERT_EQ(download(url(path), local_ / "in.bin"), S_OK);
        EXPECT_EQ(ReadFile(local_ / "in.bin"), bytes);
    }
}

TEST_F(webdavDownloadUtil, FailuresAnswerStorageCodesWithoutErrorInformation)
{
    WriteFile(local_ / "work.txt", "the user's work");
    WriteFile(server_->File("/basic/private.txt"), "private");
    // Each failure must answer a storage code or E_FAIL and leave no error information behind.
    const struct {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT expected;
    } cases[] = {
        {"upload into the read-only area", [&] { return upload(local_ / "work.txt", url("/ro/work.txt")); },
         E_FAIL},
        {"download of a missing document", [&] { return download(url("/rw/none.txt"), local_ / "work.txt"); },
         STG_E_FILENOTFOUND},
        {"download wanting a login", [&] { return download(url("/basic/private.txt"), local_ / "work.txt"); },
         E_FAIL},
        // Nothing listens at port 1: the local side fails first, before any request.
        {"download into a missing folder",
         [&] { return download("http://127.0.0.1:1/a.txt", local_ / "no" / "a.txt"); }, STG_E_PATHNOTFOUND},
        {"upload of a missing file", [&] { return upload(local_ / "none.txt", url("/rw/none.txt")); },
         STG_E_FILENOTFOUND},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.what;
        EXPECT_FALSE(errorInfo().has_value()) << c.what;
    }
    // Afterwards the read-only area got nothing, the failed downloads left work.txt as it was, and
    // no partial file or missing folder was made, so local holds only work.txt.
    EXPECT_FALSE(fs::exists(server_->File("/ro/work.txt")));
    EXPECT_EQ(ReadFile(local_ / "work.txt"), "the user's work") << "a failed download leaves the local file";
    EXPECT_EQ(std::distance(fs::directory_iterator(local_), fs::directory_iterator()), 1);
}

// A download onto a full disk answers as every member that writes a user's file does: a full
// medium, with a description naming the file it could not write; that file stays as it was.
TEST_F(webdavDownloadUtil, ADownloadOntoAFullDiskAnswersAFullMedium)
{
    const std::string path = "/rw/large.bin";
    // The server's document is four times the full file system's limit, so writing it locally must
    // run out of space.
    WriteFile(server_->File(path), std::string(userfile::testing::kFullFileSystemLimit * 4, 'x'));
    WriteFile(local_ / "work.txt", "the user's work");
    // The HRESULT, as a decimal number, and the description come back as one string compared whole
    // below.
    const std::string answer = userfile::testing::AnswerOnAFullFileSystem([&] {
        const HRESULT hr = download(url(path), local_ / "work.txt");
        const auto info = errorInfo();
        return std::to_string(hr) + " " + (info ? com::ToUtf8(info->first) : std::string("no description"));
    });
    EXPECT_EQ(answer, std::to_string(STG_E_MEDIUMFULL) + " Cannot write " + (local_ / "work.txt").string() +
                          ": Disk full.");
    EXPECT_EQ(ReadFile(local_ / "work.txt"), "the user's work");
}

// A redirect the client does not follow (here from this machine into another host of a
// private network, which is never connected) fails as the server's refusal, with error
// information naming both addresses; the local file stays as it was.
TEST_F(webdavDownloadUtil, ARefusedRedirectSaysWhereTheServerSentTheRequest)
{
    webdav_test::HostileServer origin;
    ASSERT_TRUE(origin.Running());
    // The origin answers the request with a redirect to this address, given without a port.
    origin.SetRedirect("http://10.255.255.1/reports/doc.rpt");
    WriteFile(local_ / "work.txt", "the user's work");
    const std::string asked = origin.Url("/redirect/doc.rpt");
    const struct {
        const char* what;
        std::function<HRESULT()> call;
    } cases[] = {
        {"download", [&] { return download(asked, local_ / "work.txt"); }},
        {"upload", [&] { return upload(local_ / "work.txt", asked); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), E_FAIL) << c.what;
        const auto info = errorInfo();
        ASSERT_TRUE(info.has_value()) << c.what;
        const std::string description = com::ToUtf8(info->first);
        EXPECT_NE(description.find(asked), std::string::npos) << description;
        // The target must appear with an explicit :80 although it was given without a port, so the
        // description prints the address in a normalised form.
        EXPECT_NE(description.find("http://10.255.255.1:80/reports/doc.rpt"), std::string::npos)
            << description;
    }
    EXPECT_EQ(ReadFile(local_ / "work.txt"), "the user's work");
}

TEST_F(webdavDownloadUtil, ObjectsThatAreNoAddressesAreRefusedWithString516)
{
    WriteFile(local_ / "a.txt", "a");
    CComVariant number(LONG(42));
    CComVariant made;
    // A number where an address string belongs, a scheme other than http and credentials written
    // into the address all get the same code and description.
    const struct {
        const char* what;
        std::function<HRESULT()> call;
    } cases[] = {
        {"numeric download", [&] { return util_->DownloadFile(number, CComBSTR(u"x")); }},
        {"numeric upload", [&] { return util_->UploadFile(CComBSTR(u"x"), number); }},
        {"numeric folder", [&] { return create(local_ / "a.txt", number, u"a", u".txt", true, &made); }},
        {"another scheme", [&] { return download("ftp://127.0.0.1/a.txt", local_ / "a.txt"); }},
        {"a password in the address",
         [&] { return upload(local_ / "a.txt", "http://u:p@127.0.0.1:1/a.txt"); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), notAUrl) << c.what;
        const auto info = errorInfo();
        ASSERT_TRUE(info.has_value()) << c.what;
        EXPECT_EQ(info->first, u"The given parameter is not a URL string.");
        // The source is the class's versioned ProgID.
        EXPECT_EQ(info->second, u"QuarzelReports10.WebDavDownloadUtil.1");
    }
}

TEST_F(webdavDownloadUtil, CreateAndUploadBuildsTheTargetAsOneNameInTheFolder)
{
    WriteFile(local_ / "doc.rpt", "report");
    fs::create_directories(server_->File("/rw/made"));
    // Folder and name join with one slash whether the folder ends in a slash, a backslash or
    // nothing; .rpt is appended and space, ? and # are percent-encoded, so a b?c#d becomes
    // a%20b%3Fc%23d.rpt.
    const struct {
        std::string folder;
        const char16_t* name;
        std::string target; // empty: refused with E_INVALIDARG, nothing sent
    } cases[] = {
        {url("/rw/made"), u"plain", url("/rw/made/plain.rpt")},
        {url("/rw/made/"), u"slash", url("/rw/made/slash.rpt")},
        {url("/rw/made\\"), u"backslash", url("/rw/made/backslash.rpt")},
        {url("/rw/made/"), u"../escape", ""},
        {url("/rw/made/"), u"a b?c#d", url("/rw/made/a%20b%3Fc%23d.rpt")},
        {"", u"empty folder", ""},
    };
    for (const auto& c : cases) {
        CComVariant made;
        const HRESULT hr = create(local_ / "doc.rpt", textVariant(c.folder), c.name, u".rpt", true, &made);
        if (c.target.empty()) {
            EXPECT_EQ(hr, E_INVALIDARG) << com::ToUtf8(c.name);
            continue;
        }
        ASSERT_EQ(hr, S_OK) << com::ToUtf8(c.name);
        // On success made is a BSTR holding the full target address.
        ASSERT_EQ(made.vt, VT_BSTR);
        EXPECT_EQ(com::ToUtf8(made.bstrVal), c.target);
    }
    EXPECT_EQ(ReadFile(server_->File("/rw/made/plain.rpt")), "report");
    // The server stores the decoded name, spaces and all.
    EXPECT_EQ(ReadFile(server_->File("/rw/made/a b?c#d.rpt")), "report");
    // The refused ../escape name left nothing one folder up.
    EXPECT_FALSE(fs::exists(server_->File("/rw/escape.rpt")));
    CComVariant made;
    // A bare .. with no extension is refused too, so the name cannot point at the folder's parent.
    EXPECT_EQ(create(local_ / "doc.rpt", textVariant(url("/rw/made/")), u"..", u"", true, &made),
              E_INVALIDARG);
}

// The caller's value for the new address holds an object that owns that very value, as a
// late-bound caller's argument block may: the object's last Release frees it. The address
// goes in before the object is let go, which finds it there; nothing is written into the
// freed value.
TEST_F(webdavDownloadUtil, TheAddressGoesInBeforeTheObjectItReplacesIsLetGo)
{
    WriteFile(local_ / "doc.rpt", "report");
    std::u16string found;
    auto* owner = new ValueOwner(found);
    EXPECT_EQ(util_->CreateAndUploadFile(CComBSTR((local_ / "doc.rpt").u16string().c_str()),
                                         textVariant(url("/rw/")), CComBSTR(u"owned"), CComBSTR(u".rpt"),
                                         VARIANT_TRUE, owner->value),
              S_OK);
    // found holds what the owner saw in its value as it was let go, so matching the address shows
    // the write came first.
    EXPECT_EQ(com::ToUtf8(found), url("/rw/owned.rpt"));
}

TEST_F(webdavDownloadUtil, FoldersWithAQueryOrFragmentAndNamesWithControlsAreRefusedUnsent)
{
    WriteFile(local_ / "doc.rpt", "report");
    fs::create_directories(server_->File("/rw/controls"));
    WriteFile(server_->File("/rw/a"), "the server's document");
    // SysAllocStringLen takes an explicit length, so a NUL inside the name stays part of the BSTR
    // instead of ending it.
    auto name = [](std::u16string_view text) {
        CComBSTR made;
        made.Attach(SysAllocStringLen(text.data(), UINT(text.size())));
        return made;
    };
    // A folder carrying a query or fragment, even an empty one or one holding a path, answers
    // notAUrl; a name holding NUL, line feed, DEL or the C1 control 0x85 answers E_INVALIDARG.
    const struct {
        const char* what;
        std::string folder;
        CComBSTR name;
        HRESULT expected;
    } cases[] = {
        {"a fragment", url("/rw/a#"), name(u"x"), notAUrl},
        {"a query", url("/rw/a?"), name(u"x"), notAUrl},
        {"a query holding a path", url("/rw/a?b=/rw/controls/"), name(u"x"), notAUrl},
        {"a NUL inside the name", url("/rw/controls/"), name(std::u16string_view(u"x\0y", 3)), E_INVALIDARG},
        {"a line feed", url("/rw/controls/"), name(u"x\ny"), E_INVALIDARG},
        {"a DEL", url("/rw/controls/"), name(u"x\x7F"), E_INVALIDARG},
        {"a C1 control", url("/rw/controls/"), name(u"x\x85"), E_INVALIDARG},
    };
    for (const auto& c : cases) {
        // made starts as VT_I4, so the check below proves a refused call leaves the out value
        // untouched.
        CComVariant made(LONG(7));
        EXPECT_EQ(util_->CreateAndUploadFile(CComBSTR((local_ / "doc.rpt").u16string().c_str()),
                                             textVariant(c.folder), c.name, CComBSTR(u".rpt"), VARIANT_TRUE,
                                             &made),
                  c.expected)
            << c.what;
        EXPECT_EQ(made.vt, VT_I4) << c.what;
    }
    // Plain uploads and downloads refuse the same query and fragment addresses.
    for (const char* address : {"/rw/a#x", "/rw/a?x"}) {
        EXPECT_EQ(upload(local_ / "doc.rpt", url(address)), notAUrl) << address;
        EXPECT_EQ(download(url(address), local_ / "doc.rpt"), notAUrl) << address;
    }
    // None of the refused calls reached the server's documents or the local file.
    EXPECT_EQ(ReadFile(server_->File("/rw/a")), "the server's document");
    EXPECT_TRUE(fs::is_empty(server_->File("/rw/controls")));
    EXPECT_EQ(ReadFile(local_ / "doc.rpt"), "report");
}

TEST_F(webdavDownloadUtil, OverwriteFalseKeepsTheServersCopy)
{
    WriteFile(local_ / "new.rpt", "new");
    WriteFile(server_->File("/rw/kept.rpt"), "server's");
    CComVariant made(LONG(7));
    // The target exists, so with overwrite false the call refuses with STG_E_FILEALREADYEXISTS;
    // the folder has no trailing slash.
    EXPECT_EQ(create(local_ / "new.rpt", textVariant(url("/rw")), u"kept", u".rpt", false, &made),
              STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(ReadFile(server_->File("/rw/kept.rpt")), "server's");
    EXPECT_EQ(made.vt, VT_I4) << "the out value is untouched on failure";
    // made still holds 7 from the refused call; overwrite true replaces the server's copy.
    EXPECT_EQ(create(local_ / "new.rpt", textVariant(url("/rw")), u"kept", u".rpt", true, &made), S_OK);
    EXPECT_EQ(ReadFile(server_->File("/rw/kept.rpt")), "new");
}

TEST_F(webdavDownloadUtil, LateBoundCallsFindTheMembersByTheirIds)
{
    const struct {
        const char16_t* name;
        DISPID id;
    } members[] = {{u"DownloadFile", 1}, {u"UploadFile", 2}, {u"CreateAndUploadFile", 3}};
    for (const auto& m : members) {
        LPOLESTR name = const_cast<LPOLESTR>(m.name);
        DISPID id = 0;
        EXPECT_EQ(util_->GetIDsOfNames(IID{}, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, m.id) << com::ToUtf8(m.name);
    }
    WriteFile(server_->File("/rw/late.txt"), "late bound");
    // Arguments go last to first.
    CComVariant arguments[2] = {CComVariant((local_ / "late.txt").u16string().c_str()),
                                textVariant(url("/rw/late.txt"))};
    // Two positional arguments and no named ones.
    DISPPARAMS params{arguments, nullptr, 2, 0};
    // Dispatch id 1 calls DownloadFile, which must write the server's text into late.txt.
    EXPECT_EQ(util_->Invoke(1, IID{}, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(ReadFile(local_ / "late.txt"), "late bound");
}
} // namespace
