// The WebDAV client against a real server (lighttpd, see dav_server.h) and, for answers
// no well-behaved server gives, against listings written here.
#include "dav_server.h"
#include "hostile_server.h"

#include "testmain/child_process_check.h"

#include "webdav/listing.h"
#include "webdav/redirects.h"
#include "webdav/webdav.h"

#include "com/data_transfer.h"
#include "com/ole.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using webdav_test::DavServer;

using webdav_test::ReadFile;
using webdav_test::WriteFile;

// An upload body from memory that counts how often it was started again.
class TextSource : public webdav::Source
{
  public:
    explicit TextSource(std::string text) : text_(std::move(text)) {}
    std::optional<size_t> Read(char* buffer, size_t capacity) override
    {
        const size_t n = std::min(capacity, text_.size() - at_);
        text_.copy(buffer, n, at_);
        at_ += n;
        return n;
    }
    bool Rewind() override
    {
        at_ = 0;
        return true;
    }

  private:
    std::string text_;
    size_t at_ = 0;
};

class webdavClient : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { server_.Start("webdav_tests"); }
    static void TearDownTestSuite() { server_.Stop(); }
    void SetUp() override
    {
        ASSERT_TRUE(server_->Running()) << server_->Failure();
        // A home of the test's own: no netrc of the user's logs in.
        home_ = fs::path(server_->File("")).parent_path() / "home";
        fs::remove_all(home_);
        fs::create_directories(home_);
        scopedHome_ = std::make_unique<webdav_test::ScopedHome>(home_);
    }
    void TearDown() override { scopedHome_.reset(); }

    static HRESULT get(const std::string& path, std::string* body)
    {
        body->clear();
        return webdav::Get(server_->Url(path), [&](const char* data, size_t size) {
            body->append(data, size);
            return true;
        });
    }
    static HRESULT put(const std::string& path, const std::string& text, bool createOnly = false)
    {
        TextSource source(text);
        return webdav::Put(server_->Url(path), source, text.size(), createOnly);
    }

    static webdav_test::SuiteServer server_;
    fs::path home_;
    std::unique_ptr<webdav_test::ScopedHome> scopedHome_;
};
webdav_test::SuiteServer webdavClient::server_;

TEST_F(webdavClient, DocumentsGoUpAndComeBackByteForByte)
{
    std::string big;
    for (int i = 0; i < 200000; ++i)
        big.push_back(char(i * 7 % 256));
    for (const std::string& text : {std::string(), std::string("one line\n"), big}) {
        SCOPED_TRACE(text.size());
        ASSERT_EQ(put("/rw/doc.bin", text), S_OK);
        EXPECT_EQ(ReadFile(server_->File("/rw/doc.bin")), text);
        std::string body;
        ASSERT_EQ(get("/rw/doc.bin", &body), S_OK);
        EXPECT_EQ(body, text);
    }
}

TEST_F(webdavClient, RefusalsAnswerTheirStorageCodes)
{
    WriteFile(server_->File("/rw/kept.txt"), "kept");
    WriteFile(server_->File("/basic/private.txt"), "private");
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT expected;
    };
    std::string body;
    const Case cases[] = {
        {"missing document", [&] { return get("/rw/missing.txt", &body); }, STG_E_FILENOTFOUND},
        {"missing parent", [&] { return put("/rw/none/new.txt", "x"); }, STG_E_PATHNOTFOUND},
        {"read-only area", [&] { return put("/ro/new.txt", "x"); }, E_FAIL},
        {"create over an existing one", [&] { return put("/rw/kept.txt", "new", true); },
         STG_E_FILEALREADYEXISTS},
        {"login wanted, none known", [&] { return get("/basic/private.txt", &body); }, E_FAIL},
        {"no server at the port",
         [&] { return webdav::Get("http://127.0.0.1:1/x", [](const char*, size_t) { return true; }); },
         E_FAIL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
    EXPECT_EQ(ReadFile(server_->File("/rw/kept.txt")), "kept");
    EXPECT_FALSE(fs::exists(server_->File("/ro/new.txt")));
    EXPECT_TRUE(body.empty()) << "a refusal's page is no document";
}

TEST_F(webdavClient, CreateOnlyMakesANewDocument)
{
    ASSERT_EQ(put("/rw/fresh.txt", "fresh", true), S_OK);
    EXPECT_EQ(ReadFile(server_->File("/rw/fresh.txt")), "fresh");
}

TEST_F(webdavClient, ASinkThatStopsEndsTheDownload)
{
    WriteFile(server_->File("/rw/stop.txt"), std::string(100000, 'x'));
    EXPECT_EQ(webdav::Get(server_->Url("/rw/stop.txt"), [](const char*, size_t) { return false; }), E_ABORT);
}

TEST_F(webdavClient, AProgressThatSaysStopEndsEveryKindOfRequest)
{
    WriteFile(server_->File("/rw/big.txt"), std::string(100000, 'x'));
    const webdav::Progress stop = [](uint64_t, uint64_t) { return false; };
    EXPECT_EQ(webdav::Get(
                  server_->Url("/rw/big.txt"), [](const char*, size_t) { return true; }, stop),
              E_ABORT);
    std::vector<webdav::Entry> entries;
    EXPECT_EQ(webdav::List(server_->Url("/rw/"), entries, stop), E_ABORT);
    EXPECT_TRUE(entries.empty());
    TextSource source("never sent");
    EXPECT_EQ(webdav::Put(server_->Url("/rw/cancelled.txt"), source, 10, false, stop), E_ABORT);
}

TEST_F(webdavClient, TheNetrcLogsInAndBasicUploadsRepeatTheBody)
{
    WriteFile(home_ / ".netrc", server_->Netrc());
    WriteFile(server_->File("/basic/private.txt"), "private");
    std::string body;
    EXPECT_EQ(get("/basic/private.txt", &body), S_OK);
    EXPECT_EQ(body, "private");
    EXPECT_EQ(put("/basic/up.txt", "uploaded with a login"), S_OK);
    EXPECT_EQ(ReadFile(server_->File("/basic/up.txt")), "uploaded with a login");
}

TEST_F(webdavClient, AddressesTheClientDoesNotSpeakToAreRefusedUnsent)
{
    const struct {
        const char* address;
        bool supported;
    } cases[] = {
        {"http://host/dav/", true},
        {"https://host:8443/a%20b", true},
        {"HTTPS://Host/", true},
        {"http://user@host/dav/", true},
        {"http://user:password@host/dav/", false},
        {"ftp://host/file", false},
        {"file:///etc/passwd", false},
        {"host/dav/", false},
        {"dav://host/", false},
        {"http://host/a#/x.rpt", false},
        {"http://host/a?/x.rpt", false},
        {"http://host/a#", false},
        {"http://host/a\x01b", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(webdav::IsSupportedAddress(c.address), c.supported) << c.address;
        if (!c.supported) {
            EXPECT_EQ(webdav::Get(c.address, [](const char*, size_t) { return true; }), E_INVALIDARG)
                << c.address;
        }
    }
}

TEST(webdavNames, ANameIsOneEncodedSegment)
{
    const struct {
        const char* name;
        const char* encoded;
    } cases[] = {
        {"report.rpt", "report.rpt"},
        {"a b?c#d%e", "a%20b%3Fc%23d%25e"},
        {"..x", "..x"},
        {"../up", ""},
        {"a\\b", ""},
        {"caff\xC3\xA8", "caff%C3%A8"},
        {"..", ""},
        {".", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webdav::EncodeSegment(c.name), c.encoded) << c.name;
}

TEST_F(webdavClient, AFolderListsWhatIsDirectlyInsideIt)
{
    fs::create_directories(server_->File("/rw/list/sub folder"));
    WriteFile(server_->File("/rw/list/sub folder/deeper.txt"), "not listed");
    WriteFile(server_->File("/rw/list/Plan \xC3\xA8.rpt"), "12345");
    WriteFile(server_->File("/rw/list/empty.txt"), "");
    for (const char* folder : {"/rw/list", "/rw/list/"}) {
        std::vector<webdav::Entry> entries;
        ASSERT_EQ(webdav::List(server_->Url(folder), entries), S_OK) << folder;
        std::map<std::string, webdav::Entry> byName;
        for (const webdav::Entry& entry : entries)
            byName[entry.name] = entry;
        ASSERT_EQ(byName.size(), 3u) << folder;
        const webdav::Entry& sub = byName["sub folder"];
        EXPECT_TRUE(sub.folder);
        EXPECT_EQ(sub.address, server_->Url("/rw/list/sub%20folder/"));
        const webdav::Entry& plan = byName["Plan \xC3\xA8.rpt"];
        EXPECT_FALSE(plan.folder);
        EXPECT_EQ(plan.length, 5u);
        ASSERT_TRUE(plan.modified.has_value());
        EXPECT_LT(std::abs(double(*plan.modified - std::time(nullptr))), 600.0);
        std::string body;
        EXPECT_EQ(get(plan.address.substr(server_->Url("").size()), &body), S_OK) << plan.address;
        EXPECT_EQ(body, "12345");
        EXPECT_EQ(byName["empty.txt"].length, 0u);
    }
}

TEST_F(webdavClient, ListingRefusalsAnswerTheirCodes)
{
    std::vector<webdav::Entry> entries{webdav::Entry{}};
    EXPECT_EQ(webdav::List(server_->Url("/rw/no such folder/"), entries), STG_E_FILENOTFOUND);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(webdav::List(server_->Url("/basic/"), entries), E_FAIL);
}

// A listing as a hostile or careless server might write it.
std::vector<webdav::Entry> listingOf(const std::string& folder, const std::string& responses)
{
    const std::string document =
        "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">" + responses + "</D:multistatus>";
    const webdav::detail::FolderChildren children(*webdav::detail::FolderAddress(folder));
    std::vector<webdav::Entry> entries;
    webdav::detail::Multistatus parsed([&](const webdav::detail::Response& response) {
        if (std::optional<webdav::Entry> entry = children.EntryOf(response))
            entries.push_back(*entry);
    });
    // In two pieces, as answers arrive.
    EXPECT_TRUE(parsed.Feed(document.data(), document.size() / 2));
    EXPECT_TRUE(parsed.Feed(document.data() + document.size() / 2, document.size() - document.size() / 2));
    EXPECT_TRUE(parsed.Finish());
    return entries;
}

std::string response(const std::string& href, const std::string& props = "",
                     const std::string& status = "200 OK")
{
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" + props +
           "</D:prop><D:status>HTTP/1.1 " + status + "</D:status></D:propstat></D:response>";
}

TEST(webdavListing, OnlyNamesDirectlyInsideTheFolderBecomeEntries)
{
    const std::string collection = "<D:resourcetype><D:collection/></D:resourcetype>";
    const std::vector<webdav::Entry> entries =
        listingOf("http://host/dav/docs",
                  response("/dav/docs/", collection) + // the folder itself
                      response("/dav/docs/a.txt", "<D:getcontentlength>7</D:getcontentlength>") +
                      response("http://host/dav/docs/Sub/", collection) +   // absolute, same origin
                      response("b%20c.txt") +                               // relative to the folder
                      response("/dav/docs/../../etc/passwd") +              // climbs out once resolved
                      response("/dav/docs/%2E%2E") +                        // ".." once decoded
                      response("/dav/docs/x%2Fy") +                         // "/" inside the name
                      response("/dav/other/z.txt") +                        // beside the folder
                      response("/dav/docs/Sub/deep.txt") +                  // below a child
                      response("http://elsewhere/dav/docs/e.txt") +         // another host
                      response("https://host/dav/docs/s.txt") +             // another scheme
                      response("/dav/docs/gone.txt", "", "404 Not Found") + // no properties found
                      "<D:response><D:href>/dav/docs/locked.txt</D:href><D:status>HTTP/1.1 423 "
                      "Locked</D:status></D:response>");
    std::vector<std::string> names;
    for (const webdav::Entry& entry : entries)
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "Sub", "b c.txt", "gone.txt"}));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].address, "http://host/dav/docs/a.txt");
    EXPECT_EQ(entries[0].length, 7u);
    EXPECT_FALSE(entries[0].folder);
    EXPECT_TRUE(entries[1].folder);
    EXPECT_EQ(entries[2].address, "http://host/dav/docs/b%20c.txt");
    EXPECT_FALSE(entries[3].length.has_value()) << "the properties of a 404 propstat are not taken";
}

TEST(webdavListing, DocumentEntitiesAreNeverExpandedAndBrokenAnswersFail)
{
    const std::string entity =
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
        "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/d/&x;</D:href>"
        "</D:response></D:multistatus>";
    std::vector<webdav::detail::Response> responses;
    webdav::detail::Multistatus parsed([&](const webdav::detail::Response& r) { responses.push_back(r); });
    if (parsed.Feed(entity.data(), entity.size()) && parsed.Finish()) {
        ASSERT_EQ(responses.size(), 1u);
        EXPECT_EQ(responses[0].href, "/d/");
    }
    for (const std::string& broken :
         {std::string("<D:multistatus xmlns:D=\"DAV:\"><D:response>"),
          std::string("<html><body>not a listing</body></html>"), std::string("")}) {
        webdav::detail::Multistatus document([](const webdav::detail::Response&) {});
        EXPECT_FALSE(document.Feed(broken.data(), broken.size()) && document.Finish()) << broken;
    }
}
TEST(webdavListing, LengthsAndNamesAreTakenOnlyAsTheServerWroteThem)
{
    const std::string longName(webdav::detail::MaxListingText, 'n');
    const struct {
        const char* what;
        std::string href;
        std::string props;
        bool listed;
        std::optional<uint64_t> length;
    } cases[] = {
        {"plain length", "/d/plain", "<D:getcontentlength>42</D:getcontentlength>", true, 42},
        {"spaced length", "/d/spaced", "<D:getcontentlength>\n 42 \n</D:getcontentlength>", true, 42},
        {"negative after a space", "/d/negative", "<D:getcontentlength> -5</D:getcontentlength>", true, {}},
        {"signed", "/d/signed", "<D:getcontentlength>+5</D:getcontentlength>", true, {}},
        {"past 2^64", "/d/past", "<D:getcontentlength>18446744073709551616</D:getcontentlength>", true, {}},
        {"past a file's size",
         "/d/big",
         "<D:getcontentlength>9223372036854775808</D:getcontentlength>",
         true,
         {}},
        {"largest file", "/d/largest", "<D:getcontentlength>9223372036854775807</D:getcontentlength>", true,
         9223372036854775807u},
        {"digits and more", "/d/hex", "<D:getcontentlength>12abc</D:getcontentlength>", true, {}},
        {"longest href kept", "/d/" + longName.substr(3), "", true, {}},
        {"longer href dropped", "/d/" + longName, "", false, {}},
        {"href with a query", "/d/q?x=1", "", false, {}},
        {"href with a fragment", "/d/f#x", "", false, {}},
        {"two hrefs in one", "/d/first</D:href><D:href>/d/second", "", false, {}},
    };
    for (const auto& c : cases) {
        const std::vector<webdav::Entry> entries = listingOf("http://host/d/", response(c.href, c.props));
        ASSERT_EQ(entries.size(), c.listed ? 1u : 0u) << c.what;
        if (!c.listed)
            continue;
        EXPECT_EQ(entries[0].address, "http://host" + c.href) << c.what;
        EXPECT_EQ(entries[0].length, c.length) << c.what;
    }
    const struct {
        const char* text;
        std::optional<std::time_t> modified;
    } dates[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777}, // an older form servers still write
        {"Sun, 06 Xyz 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 28:49:37 GMT", std::nullopt},
    };
    for (const auto& d : dates) {
        const std::vector<webdav::Entry> entries =
            listingOf("http://host/d/", response("/d/dated", std::string("<D:getlastmodified>") + d.text +
                                                                 "</D:getlastmodified>"));
        ASSERT_EQ(entries.size(), 1u) << d.text;
        EXPECT_EQ(entries[0].modified, d.modified) << d.text;
    }
}

// A listing as servers write it, read through a real transfer: every field of every entry
// is what the answer says, whatever path the reading takes (plain hrefs or ones that need
// resolving, escaped or CDATA text, prefixes declared anywhere, dates on the edges of the
// calendar).
TEST(webdavListing, EveryFieldOfEveryEntryIsWhatTheAnswerSays)
{
    webdav_test::HostileServer server;
    ASSERT_TRUE(server.Running());
    const std::string origin = server.Url("");
    const std::string dated = " ns0:dt=\"dateTime.rfc1123\"";
    auto entry = [&](const std::string& href, const std::string& props) {
        return "<D:response>\n<D:href>" + href + "</D:href>\n<D:propstat>\n<D:prop>\n" + props +
               "</D:prop>\n<D:status>HTTP/1.1 200 OK</D:status>\n</D:propstat>\n</D:response>\n";
    };
    auto document = [&](const std::string& length, const std::string& date, bool folder = false) {
        return std::string(folder ? "<D:resourcetype><D:collection/></D:resourcetype>"
                                  : "<D:resourcetype/>") +
               (length.empty() ? "" : "<D:getcontentlength>" + length + "</D:getcontentlength>") +
               "<D:getlastmodified" + dated + ">" + date + "</D:getlastmodified>";
    };
    const std::string answer =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\" "
        "xmlns:ns0=\"urn:uuid:c2f41010-65b3-11d1-a29f-00aa00c14882/\">\n" +
        entry("/listing/", document("4096", "Mon, 14 Dec 2026 02:54:55 GMT", true)) +
        entry("/listing/Report%201.rpt", document("2", "Mon, 14 Dec 2026 02:54:54 GMT")) +
        entry("/listing/Sub%20Folder/", document("", "Sat, 31 Dec 2016 23:59:60 GMT", true)) +
        entry(origin + "/listing/caff%C3%A8.txt", document("0", "Thu, 01 Jan 1970 00:00:00 GMT")) +
        entry("b%2Bc.txt", document("9223372036854775807", "Fri, 31 Dec 9999 23:59:59 GMT")) +
        entry("/listing/a&amp;b.txt", document("12", "Tue, 31 Feb 2000 12:00:00 GMT")) +
        entry("<![CDATA[/listing/x&y.txt]]>", document("3", "Thu, 29 Feb 2024 00:00:00 GMT")) +
        entry("/listing/old.txt", document("4", "Sun Nov  6 08:49:37 1994")) +
        entry("/listing/./dot.txt", "") +
        "<P:response xmlns:P=\"DAV:\"><P:href>/listing/prefixed</P:href><P:propstat><P:prop>"
        "<P:getcontentlength>5</P:getcontentlength></P:prop><P:status>HTTP/1.1 200 OK</P:status>"
        "</P:propstat></P:response>\n"
        "</D:multistatus>\n";
    server.SetListing(answer);
    std::vector<webdav::Entry> entries;
    uint64_t done = 0, total = 0;
    const webdav::Progress progress = [&](uint64_t d, uint64_t t) {
        done = d;
        total = t;
        return true;
    };
    ASSERT_EQ(webdav::List(server.Url("/listing"), entries, progress), S_OK);
    EXPECT_EQ(done, answer.size()) << "the progress counts the answer, not the request";
    EXPECT_EQ(total, answer.size());
    const struct {
        const char* name;
        std::string address;
        bool folder;
        std::optional<uint64_t> length;
        std::optional<std::time_t> modified;
    } expected[] = {
        {"Report 1.rpt", origin + "/listing/Report%201.rpt", false, 2, 1797216894},
        {"Sub Folder", origin + "/listing/Sub%20Folder/", true, {}, 1483228800},
        {"caff\xC3\xA8.txt", origin + "/listing/caff%C3%A8.txt", false, 0, 0},
        {"b+c.txt", origin + "/listing/b%2Bc.txt", false, 9223372036854775807u, 253402300799},
        {"a&b.txt", origin + "/listing/a&b.txt", false, 12, 951998400},
        {"x&y.txt", origin + "/listing/x&y.txt", false, 3, 1709164800},
        {"old.txt", origin + "/listing/old.txt", false, 4, 784111777},
        {"dot.txt", origin + "/listing/dot.txt", false, {}, {}},
        {"prefixed", origin + "/listing/prefixed", false, 5, {}},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        const webdav::Entry& got = entries[i];
        EXPECT_EQ(got.name, expected[i].name) << i;
        EXPECT_EQ(got.address, expected[i].address) << expected[i].name;
        EXPECT_EQ(got.folder, expected[i].folder) << expected[i].name;
        EXPECT_EQ(got.length, expected[i].length) << expected[i].name;
        EXPECT_EQ(got.modified, expected[i].modified) << expected[i].name;
    }
}

// Servers that stall, drip, cut bodies short or lie about lengths, with limits short
// enough for a test: every request ends, as a failure.
class webdavHostile : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        saved_ = webdav::CurrentLimits();
        webdav::SetLimits(
            {.connectSeconds = 2, .lowSpeedBytes = 100, .lowSpeedSeconds = 1, .listingMilliseconds = 1500});
    }
    static void TearDownTestSuite() { webdav::SetLimits(saved_); }
    void SetUp() override { ASSERT_TRUE(server_.Running()); }

    static webdav::Limits saved_;
    webdav_test::HostileServer server_;
};
webdav::Limits webdavHostile::saved_;

TEST_F(webdavHostile, EveryRequestEndsWithinTheLimits)
{
    auto get = [this](const std::string& path) {
        return webdav::Get(server_.Url(path), [](const char*, size_t) { return true; });
    };
    auto put = [this](const std::string& path) {
        TextSource source(std::string(200000, 'u'));
        return webdav::Put(server_.Url(path), source, 200000, false);
    };
    auto list = [this](const std::string& path) {
        std::vector<webdav::Entry> entries;
        const HRESULT hr = webdav::List(server_.Url(path), entries);
        return entries.empty() ? hr : S_OK;
    };
    int asked = 0;
    const webdav::Progress stopAtOnce = [&](uint64_t, uint64_t) { return ++asked < 2; };
    const struct {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT expected;
    } cases[] = {
        {"silent GET", [&] { return get("/silent/a"); }, E_FAIL},
        {"silent PUT", [&] { return put("/silent/a"); }, E_FAIL},
        {"silent PROPFIND", [&] { return list("/silent/"); }, E_FAIL},
        {"dripped head of a GET", [&] { return get("/drip-head/a"); }, E_FAIL},
        {"dripped head of a PUT", [&] { return put("/drip-head/a"); }, E_FAIL},
        {"dripped body", [&] { return get("/drip/a"); }, E_FAIL},
        {"dripped listing", [&] { return list("/drip/"); }, E_FAIL},
        {"endless listing", [&] { return list("/endless/"); }, E_FAIL},
        {"short body", [&] { return get("/short/a"); }, E_FAIL},
        {"length past 2^64", [&] { return get("/huge-length/a"); }, E_FAIL},
        {"stopped while the server is silent",
         [&] {
             return webdav::Get(
                 server_.Url("/silent/b"), [](const char*, size_t) { return true; }, stopAtOnce);
         },
         E_ABORT},
    };
    // Side by side: each waits for its own limit.
    std::vector<std::future<HRESULT>> results;
    for (const auto& c : cases)
        results.push_back(std::async(std::launch::async, c.call));
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].get(), cases[i].expected) << cases[i].what;
}

TEST(webdavRedirects, AddressesAreTakenForWhereTheyReach)
{
    using webdav::Reach;
    const struct {
        const char* address;
        Reach reach;
    } cases[] = {
        {"127.0.0.1", Reach::ThisMachine},
        {"127.255.3.4", Reach::ThisMachine},
        {"0.0.0.0", Reach::ThisMachine},
        {"::1", Reach::ThisMachine},
        {"::", Reach::ThisMachine},
        {"::ffff:127.0.0.1", Reach::ThisMachine},
        {"169.254.169.254", Reach::Link},
        {"fe80::1", Reach::Link},
        {"febf::1", Reach::Link},
        {"10.1.2.3", Reach::PrivateNetwork},
        {"172.16.0.1", Reach::PrivateNetwork},
        {"172.31.255.255", Reach::PrivateNetwork},
        {"192.168.1.1", Reach::PrivateNetwork},
        {"100.64.0.1", Reach::PrivateNetwork},
        {"198.18.0.1", Reach::PrivateNetwork},
        {"198.19.255.254", Reach::PrivateNetwork},
        {"198.17.255.255", Reach::Internet},
        {"198.20.0.1", Reach::Internet},
        {"fd00::1", Reach::PrivateNetwork},
        {"224.0.0.1", Reach::PrivateNetwork},
        {"255.255.255.255", Reach::PrivateNetwork},
        {"::ffff:10.0.0.1", Reach::PrivateNetwork},
        // Addresses that embed an IPv4 address reach where it does.
        {"64:ff9b::127.0.0.1", Reach::ThisMachine},
        {"64:ff9b::a9fe:a9fe", Reach::Link},
        {"64:ff9b::192.168.0.1", Reach::PrivateNetwork},
        {"64:ff9b::93.184.216.34", Reach::Internet},
        {"2002:7f00:1::", Reach::ThisMachine},
        {"2002:c0a8:101:1::1", Reach::PrivateNetwork},
        {"2002:5db8:d822::1", Reach::Internet},
        {"::ffff:0:127.0.0.1", Reach::ThisMachine},
        {"::ffff:0:10.0.0.1", Reach::PrivateNetwork},
        {"[::127.0.0.1]", Reach::ThisMachine},
        {"::169.254.1.1", Reach::Link},
        {"::8.8.8.8", Reach::Internet},
        {"172.32.0.1", Reach::Internet},
        {"172.15.255.255", Reach::Internet},
        {"100.128.0.1", Reach::Internet},
        {"93.184.216.34", Reach::Internet},
        {"2001:db8::1", Reach::Internet},
        {"fec0::1", Reach::Internet},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webdav::ReachOfAddress(c.address), c.reach) << c.address;
}

TEST(webdavRedirects, TheRuleFollowsOnlyWhereTheFirstAddressCouldHaveGone)
{
    using webdav::Reach;
    const auto at = [](const char* text) { return *webdav::detail::ParseAddress(text); };
    const struct {
        const char* what;
        const char* origin;
        Reach originReach;
        bool basicInClear;
        const char* target;
        Reach targetReach;
        bool followed;
    } cases[] = {
        {"same host, same reach", "http://dav.example/a", Reach::Internet, false, "http://dav.example/b",
         Reach::Internet, true},
        {"same host, another port and into TLS", "http://nas.lan/a", Reach::PrivateNetwork, false,
         "https://nas.lan:8443/a", Reach::PrivateNetwork, true},
        {"same name resolving nearer", "http://dav.example/a", Reach::Internet, false,
         "http://dav.example:81/", Reach::ThisMachine, false},
        {"another host on the Internet", "http://dav.example/a", Reach::Internet, false,
         "http://mirror.example/a", Reach::Internet, true},
        {"another host into this machine", "http://dav.example/a", Reach::Internet, false,
         "http://127.0.0.1:8080/a", Reach::ThisMachine, false},
        {"another host on the link", "http://dav.example/a", Reach::Internet, false,
         "http://169.254.169.254/", Reach::Link, false},
        {"from a private host to another", "http://nas.lan/a", Reach::PrivateNetwork, false,
         "http://printer.lan/a", Reach::PrivateNetwork, false},
        {"from this machine to another private host", "http://localhost/a", Reach::ThisMachine, true,
         "https://nas.lan/a", Reach::PrivateNetwork, false},
        {"out of TLS on the same host", "https://dav.example/a", Reach::Internet, false,
         "http://dav.example/a", Reach::Internet, false},
        {"a password offered in clear sent on to the Internet", "http://localhost/a", Reach::ThisMachine,
         true, "http://dav.example/a", Reach::Internet, false},
        {"the same, into TLS", "http://localhost/a", Reach::ThisMachine, true, "https://dav.example/a",
         Reach::Internet, true},
    };
    for (const auto& c : cases) {
        const webdav::detail::Address origin = at(c.origin), target = at(c.target);
        const std::string refusal =
            webdav::detail::RedirectRefusal(origin, c.originReach, c.basicInClear, target, c.targetReach);
        EXPECT_EQ(refusal.empty(), c.followed) << c.what << ": " << refusal;
        if (!c.followed) {
            EXPECT_NE(refusal.find(webdav::detail::Shown(origin)), std::string::npos) << c.what;
            EXPECT_NE(refusal.find(webdav::detail::Shown(target)), std::string::npos) << c.what;
        }
    }
}

// A server standing for a host elsewhere (the hostile server, whose port the classifier puts
// where each case says) redirects every kind of request into the real server on this
// machine's loopback, which stands for a service there or, as the case says, for another
// host on the Internet.
TEST_F(webdavClient, ARedirectIsFollowedOnlyWhereTheUsersAddressCouldHaveGone)
{
    using webdav::Reach;
    webdav_test::HostileServer origin;
    ASSERT_TRUE(origin.Running());
    const auto portOf = [](const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); };
    const int originPort = portOf(origin.Url("")), targetPort = portOf(server_->Url(""));
    WriteFile(server_->File("/rw/doc.txt"), "the loopback service's document");
    const struct {
        const char* what;
        Reach originReach;
        const char* targetHost; // "127.0.0.1" is the origin's own name
        Reach targetReach;
        bool followed;
    } cases[] = {
        {"from the Internet into this machine", Reach::Internet, "localhost", Reach::ThisMachine, false},
        {"from the Internet into a private network", Reach::Internet, "localhost", Reach::PrivateNetwork,
         false},
        {"from a private host to another", Reach::PrivateNetwork, "localhost", Reach::PrivateNetwork, false},
        {"by the origin's own name, now into this machine", Reach::Internet, "127.0.0.1", Reach::ThisMachine,
         false},
        {"to another host on the Internet", Reach::Internet, "localhost", Reach::Internet, true},
        {"by the origin's own name, no nearer", Reach::PrivateNetwork, "127.0.0.1", Reach::PrivateNetwork,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        webdav::SetReachClassifier([&](const std::string& numeric, int port) {
            return port == originPort   ? c.originReach
                   : port == targetPort ? c.targetReach
                                        : webdav::ReachOfAddress(numeric);
        });
        const std::string target = "http://" + std::string(c.targetHost) + ":" + std::to_string(targetPort);
        const auto expectOutcome = [&](HRESULT hr, const std::string& asked, const std::string& sentTo) {
            if (c.followed) {
                EXPECT_EQ(hr, S_OK) << asked;
                EXPECT_EQ(webdav::LastRefusal(), "");
                return;
            }
            EXPECT_EQ(hr, E_ACCESSDENIED) << asked;
            const std::string refusal = webdav::LastRefusal();
            EXPECT_NE(refusal.find(asked), std::string::npos) << refusal;
            EXPECT_NE(refusal.find(sentTo), std::string::npos) << refusal;
        };

        origin.SetRedirect(target + "/rw/doc.txt");
        std::string body;
        HRESULT hr = webdav::Get(origin.Url("/redirect/doc.txt"), [&](const char* data, size_t size) {
            body.append(data, size);
            return true;
        });
        expectOutcome(hr, origin.Url("/redirect/doc.txt"), target + "/rw/doc.txt");
        EXPECT_EQ(body, c.followed ? "the loopback service's document" : "");

        fs::remove(server_->File("/rw/redirected.rpt"));
        origin.SetRedirect(target + "/rw/redirected.rpt");
        TextSource source(std::string(20000, 'r'));
        hr = webdav::Put(origin.Url("/redirect/redirected.rpt"), source, 20000, false);
        expectOutcome(hr, origin.Url("/redirect/redirected.rpt"), target + "/rw/redirected.rpt");
        EXPECT_EQ(fs::exists(server_->File("/rw/redirected.rpt")), c.followed);

        origin.SetRedirect(target + "/rw/");
        std::vector<webdav::Entry> entries;
        hr = webdav::List(origin.Url("/redirect/folder/"), entries);
        expectOutcome(hr, origin.Url("/redirect/folder/"), target + "/rw/");
    }
    webdav::SetReachClassifier({});
}

// A redirect out of the Web (file:, ftp:) or one hop past the fifth is refused with a sentence
// naming it, not taken for an empty answer.
TEST(webdavRedirects, ARedirectThatIsNotFollowedSaysWhy)
{
    webdav_test::HostileServer server;
    ASSERT_TRUE(server.Running());
    const struct {
        std::string location;
        std::string said;
    } cases[] = {
        {"file:///etc/", "file:///etc/"},
        {"ftp://127.0.0.1/pub/", "ftp://127.0.0.1/pub/"},
        {server.Url("/redirect/again/"), "more than 5 times"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        server.SetRedirect(c.location);
        std::vector<webdav::Entry> entries;
        EXPECT_EQ(webdav::List(server.Url("/redirect/folder/"), entries), E_ACCESSDENIED);
        EXPECT_TRUE(entries.empty());
        EXPECT_NE(webdav::LastRefusal().find(c.said), std::string::npos) << webdav::LastRefusal();
        EXPECT_EQ(webdav::Get(server.Url("/redirect/doc.txt"), [](const char*, size_t) { return true; }),
                  E_ACCESSDENIED);
        EXPECT_NE(webdav::LastRefusal().find(c.said), std::string::npos) << webdav::LastRefusal();
    }
}

// Proxies named by the environment: the hostile server, on this machine, stands for one that
// keeps its connection, so a redirect reaches the proxy again without a new connection.
TEST_F(webdavClient, ARedirectThroughAProxyIsJudgedAsEveryOther)
{
    webdav_test::HostileServer proxy;
    ASSERT_TRUE(proxy.Running());
    const std::string loopbackService = server_->Url("/rw/doc.txt");
    const struct {
        const char* variable;
        std::string location;
        bool followed;
    } cases[] = {
        {"http_proxy", loopbackService, false},
        {"ALL_PROXY", loopbackService, false},
        {"http_proxy", "http://dav.example/listing/doc.txt", true},
    };
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy", "NO_PROXY", "no_proxy"})
        unsetenv(name);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " to " + c.location);
        setenv(c.variable, proxy.Url("").c_str(), 1);
        proxy.SetRedirect(c.location);
        const int before = proxy.Requests();
        const std::string asked = "http://dav.example/redirect/kept/doc.txt";
        const HRESULT hr = webdav::Get(asked, [](const char*, size_t) { return true; });
        unsetenv(c.variable);
        if (c.followed) {
            EXPECT_EQ(hr, S_OK);
            continue;
        }
        EXPECT_EQ(hr, E_ACCESSDENIED);
        EXPECT_EQ(proxy.Requests() - before, 1) << "the redirect was sent on through the proxy";
        EXPECT_NE(webdav::LastRefusal().find(c.location), std::string::npos) << webdav::LastRefusal();
    }
}

// A test program that dies, however it dies, takes its server with it, and the server never
// held the program's output: CTest, reading that output to its end, would wait on it.
TEST(webdavTestServer, EndsWithTheTestThatStartedItAndNeverHoldsItsOutput)
{
    struct Case {
        const char* death;
        int signal;
    };
    const std::string base =
        (fs::temp_directory_path() / ("webdav_orphan." + std::to_string(getpid()))).string();
    for (const Case& c : {Case{"killed", SIGKILL}, Case{"bus error", SIGBUS}, Case{"aborted", SIGABRT}}) {
        SCOPED_TRACE(c.death);
        const std::string folder = base + "/" + std::to_string(c.signal);
        fs::create_directories(folder);
        const testmain::StarterKilled watched = testmain::KillStarterAndWatch(
            [&] {
                // Never destroyed: the starter dies with it running.
                auto* server = new DavServer(folder);
                if (!server->Running())
                    std::fprintf(stderr, "%s\n", server->Failure().c_str());
                return server->Running() ? server->Pid() : pid_t(-1);
            },
            std::chrono::seconds(30), c.signal);
        ASSERT_GT(watched.started, 0) << watched.starterOutput;
        EXPECT_TRUE(watched.startedEnded) << "lighttpd " << watched.started << " outlived its test";
        EXPECT_TRUE(watched.outputClosed) << "the test's output was held open";
        if (!watched.startedEnded)
            kill(watched.started, SIGKILL);
    }
    std::error_code ignored;
    fs::remove_all(base, ignored);
}
} // namespace
