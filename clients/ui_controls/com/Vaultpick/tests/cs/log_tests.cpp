// The diagnostics log: switches from the registry, the entries of new error objects, the
// private folder and its file, and entries of concurrent threads.
#include "cs_fixture.h"

#include "cs/cs_error.h"
#include "cs/cs_log.h"

#include "com/registry.h"

#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// This is the key that `LogSettingsKey` must build for `Application()`. `TearDown` deletes the
// whole tree, so switch values never carry over into the next test.
const std::u16string settingsKey = u"SOFTWARE\\Quarzel Group\\Vaultpick\\Logging\\qzw.Diagnostics";

// A missing file yields an empty vector, which the tests use to show that nothing was written at
// all.
std::vector<std::string> linesOf(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class csLog : public CsTest
{
  protected:
    // The log is process-wide, so its switches and path are saved before the log file is pointed
    // into `folder_`, and restored afterwards.
    void SetUp() override
    {
        CsTest::SetUp();
        saved_ = {log().destinations, log().position, log().errorsOnly, log().filePath};
        log().SetFileName(folder_.u16string(), true);
        file_ = fs::path(Utf8(log().filePath));
    }
    void TearDown() override
    {
        log().destinations = saved_.destinations;
        log().position = saved_.position;
        log().errorsOnly = saved_.errorsOnly;
        // `SetFileName(…, false)` derives a name from its argument, as `FileNamesGiven` shows, so
        // `filePath` is then assigned directly to put back the exact saved path.
        log().SetFileName(saved_.path, false);
        log().filePath = saved_.path;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, settingsKey.c_str());
        CsTest::TearDown();
    }
    static DiagnosticLog& log() { return cs::GlobalLog(); }
    // Creates the key if it is absent and writes one DWORD. An `ASSERT` failure here returns only
    // from this helper, not from the calling test.
    static void setDword(const char16_t* name, DWORD value)
    {
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, settingsKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    // The switches read as the library reads them at start-up.
    static void readSwitches()
    {
        // The switches are reset to their defaults (0, position 2, not errors-only) before
        // reading. Without this, a value absent from the registry would keep the previous case's
        // setting.
        log().destinations = 0;
        log().position = 2;
        log().errorsOnly = false;
        log().ReadLogSettings(cs::LogSettingsKey(&Application(), log()));
    }

    struct Saved {
        uint32_t destinations;
        uint32_t position;
        bool errorsOnly;
        std::u16string path;
    } saved_;
    fs::path file_;
};
} // namespace

TEST_F(csLog, TheSwitchesKeyIsTheApplications)
{
    EXPECT_EQ(cs::LogSettingsKey(&Application(), log()), settingsKey);
    // Without an application, the company and product segments are empty, which leaves three
    // backslashes in a row. The file name joins the test program's name, "qzw" and the log name.
    EXPECT_EQ(cs::LogSettingsKey(nullptr, log()), u"SOFTWARE\\\\\\Logging\\qzw.Diagnostics");
    EXPECT_EQ(file_.filename().string(), "cs_tests.qzw.Diagnostics.log");
}

// Each logged error writes three lines after the single header: Code, Error message and Elapsed
// Time. `FileNotFound` (14531) and `InternalError` (14411) give 1 + 3 + 3 = 7 lines, and
// `EndOfFile` adds none.
TEST_F(csLog, DestinationsOneWritesTheHeaderOnceThenCodeMessageAndElapsedTime)
{
    setDword(u"Destinations", 1);
    readSwitches();
    ASSERT_TRUE(log().IsOn());
    cs::NewError(cs::FileNotFound, {}, {});
    cs::NewError(cs::EndOfFile, {}, {}); // one of the silent codes
    cs::NewError(cs::InternalError, {}, u"x\"y");
    const std::vector<std::string> lines = linesOf(file_);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Thread,Event,Data,Value");
    const std::regex code("0x[0-9a-f]+,Creating new error object,Code,\"14531\"");
    EXPECT_TRUE(std::regex_match(lines[1], code)) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(",Creating new error object,Error message,\"File not found.\""))
        << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3],
                                 std::regex("0x[0-9a-f]+,Creating new error object,Elapsed Time,\"[0-9]+\"")))
        << lines[3];
    EXPECT_TRUE(lines[4].ends_with(",Code,\"14411\""));
    EXPECT_TRUE(lines[5].ends_with(",Error message,\"\""))
        << "one insert for two placeholders formats nothing";
    struct stat info {
    };
    // The log file is created readable and writable by its owner only.
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(csLog, SwitchTable)
{
    // Each case starts from no key and a fresh file, then logs one `AccessDenied`. Tracing the
    // line counts: position 3 gives header, start time, code, message and elapsed time, which is
    // 5. Position 1 drops the elapsed time, giving 4. Position 0 behaves like the default 2,
    // giving header, code, message and elapsed time, which is 4. Destinations 2 and a string-typed
    // value create no file.
    const struct {
        std::vector<std::pair<const char16_t*, DWORD>> values;
        bool textDestinations;
        size_t fileLines; // header included
        const char* firstData;
        const char* why;
    } cases[] = {
        {{{u"Destinations", 1}, {u"Position", 3}}, false, 5, "Start Time", "Position 3 adds a start time"},
        {{{u"Destinations", 1}, {u"Position", 0}}, false, 4, "Code", "Position 0 keeps the default"},
        {{{u"Destinations", 1}, {u"Position", 1}}, false, 4, "Start Time", "Position 1: no elapsed time"},
        {{{u"Destinations", 1}, {u"LogErrorsOnly", 1}}, false, 4, "Code", "errors are still written"},
        {{{u"Destinations", 2}}, false, 0, nullptr, "debugger lines only"},
        {{}, true, 0, nullptr, "a text value leaves the log off"},
        {{}, false, 0, nullptr, "no key: off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, settingsKey.c_str());
        fs::remove(file_);
        log().SetFileName(folder_.u16string(), true);
        for (const auto& [name, value] : c.values)
            setDword(name, value);
        if (c.textDestinations)
            com::registry::WriteString(HKEY_LOCAL_MACHINE, settingsKey, u"Destinations", u"1");
        readSwitches();
        cs::NewError(cs::AccessDenied, {}, {});
        const std::vector<std::string> lines = linesOf(file_);
        EXPECT_EQ(lines.size(), c.fileLines);
        if (c.firstData && lines.size() > 1) {
            EXPECT_NE(lines[1].find(std::string(",") + c.firstData + ","), std::string::npos) << lines[1];
        }
        // The start time is written as a quoted HH:MM:SS at the end of the line.
        if (c.firstData && std::string(c.firstData) == "Start Time" && lines.size() > 1) {
            EXPECT_TRUE(std::regex_search(lines[1], std::regex(",\"[0-9]{2}:[0-9]{2}:[0-9]{2}\"$")))
                << lines[1];
        }
    }
}

TEST_F(csLog, AValueWithQuotesStaysOneField)
{
    log().destinations = 1;
    // The thread value 0x1f is written in hex. Quotes inside the value are doubled, so the comma
    // stays inside one quoted field.
    log().WriteLogEntry(0x1f, u"Event", u"Data", u"say \"hi\", then go");
    const std::vector<std::string> lines = linesOf(file_);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "0x1f,Event,Data,\"say \"\"hi\"\", then go\"");
}

TEST_F(csLog, APlantedSymlinkIsNotFollowed)
{
    const fs::path victim = folder_ / "victim.txt";
    {
        std::ofstream(victim) << "keep\n";
    }
    // The log file name is made a symlink to `victim`. Writing must leave `victim` untouched and
    // instead put one line into the name plus ".FAILED". That line names the failed open, the
    // errno and the entry that could not be written.
    fs::create_symlink(victim, file_);
    log().destinations = 1;
    log().WriteLogEntry(1, u"Event", u"Data", u"Value");
    EXPECT_EQ(linesOf(victim), std::vector<std::string>{"keep"});
    const std::vector<std::string> failed = linesOf(file_.string() + ".FAILED");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0].starts_with("Unexpected failure in file operation [open], errno is ["))
        << failed[0];
    EXPECT_TRUE(failed[0].ends_with("log entry string is [0x1,Event,Data,\"Value\"]")) << failed[0];
}

TEST_F(csLog, TheDefaultFolderIsPrivate)
{
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string savedState = saved ? saved : "";
    // With `XDG_STATE_HOME` set, a log with no file name places its file in a subfolder created
    // with owner-only permissions.
    setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
    DiagnosticLog own;
    own.destinations = 1;
    own.WriteLogEntry(1, u"Event", u"Data", u"Value");
    const fs::path privateFolder = folder_ / "state" / "tesmocad";
    EXPECT_EQ(fs::path(Utf8(own.filePath)).parent_path(), privateFolder);
    EXPECT_EQ(fs::status(privateFolder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(linesOf(Utf8(own.filePath)).size(), 2u);

    // A folder others may enter is not used.
    fs::remove_all(privateFolder);
    fs::create_directories(privateFolder);
    fs::permissions(privateFolder, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    // `headerWritten` is cleared so the next write opens the file and writes the header again.
    // Because the folder is now open to group and others, nothing is created.
    own.headerWritten = false;
    own.WriteLogEntry(1, u"Event", u"Data", u"Value");
    EXPECT_FALSE(fs::exists(Utf8(own.filePath)));
    if (saved)
        setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

// With a log name, a ".log" ending is replaced by "_<log name>.log". Without one, ".log" is added
// unless it is already present, though the two-character "ab" is kept as given. Every call clears
// `headerWritten`.
TEST_F(csLog, FileNamesGiven)
{
    const struct {
        const char16_t* logName;
        const char16_t* name;
        const char16_t* path;
    } cases[] = {
        {u"Diagnostics", u"/tmp/mine.log", u"/tmp/mine_Diagnostics.log"},
        {u"Diagnostics", u"/tmp/mine", u"/tmp/mine_Diagnostics.log"},
        {u"", u"/tmp/mine", u"/tmp/mine.log"},
        {u"", u"/tmp/mine.log", u"/tmp/mine.log"},
        {u"", u"ab", u"ab"},
    };
    for (const auto& c : cases) {
        CSLog named(u"qzw", c.logName, 2);
        named.headerWritten = true;
        named.SetFileName(c.name, false);
        EXPECT_EQ(named.filePath, c.path) << Utf8(c.name);
        EXPECT_FALSE(named.headerWritten);
    }
    CSLog unnamed(u"", u"", 2);
    // When both names are empty, the built path ends in ".unknown.log".
    EXPECT_TRUE(unnamed.BuildLogFilePath(u"/x").ends_with(u".unknown.log"));
}

TEST_F(csLog, EntriesOfConcurrentThreadsNeverInterleave)
{
    log().destinations = 1;
    std::vector<std::thread> threads;
    const std::u16string value(300, u'v');
    // Four threads each write 50 entries: 4 × 50 + 1 header = 201 lines. Every line must be a
    // whole 300-character entry, so each entry reaches the file as one unit.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                log().WriteLogEntry(7, u"Event", u"Data", value);
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> lines = linesOf(file_);
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_EQ(lines[0], "Thread,Event,Data,Value");
    for (size_t i = 1; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], "0x7,Event,Data,\"" + std::string(300, 'v') + "\"") << "line " << i;
}

TEST_F(csLog, TheSilentCodesWriteNothing)
{
    log().destinations = 1;
    // Logging any of the silent codes creates no file at all.
    for (cs::Code code : cs::SilentCodes)
        cs::NewError(code, {}, {});
    EXPECT_FALSE(fs::exists(file_));
    // With a silent outer `EndOfFile` and an inner `AccessDenied`, only the inner error is
    // written, giving header + 3 = 4 lines.
    cs::SetNewError(cs::EndOfFile, cs::AccessDenied, {});
    EXPECT_EQ(linesOf(file_).size(), 4u) << "only the inner 14534 was logged";
}
