/*
 * Writes diagnostic entries to standard error, to a log file, or to both, as the destinations bits
 * choose (2 standard error, 1 file). A CSLog builds its file path from a private per-user folder,
 * the executable's name, the application name and the log name; registry settings may change the
 * destinations, position and errors-only mode. Appends to the file open, write and close it each
 * time with bounded retries, and a failed append is reported in a ".FAILED" file next to it. A
 * DiagnosticLogger names one event and writes entries through the process-wide GlobalLog, adding
 * the start time and elapsed time when the position bits ask for them.
 */
#include "cs_log.h"

#include "cs_module.h"
#include "cs_text.h"

#include "com/registry.h"
#include "com/utf.h"
#include "userfile/user_file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QLocale>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

CS_IMPLEMENT_CLASS(CSLog, CSObject, nullptr)
CS_IMPLEMENT_CLASS(DiagnosticLog, CSLog, nullptr)
CS_IMPLEMENT_CLASS(CSHiResTimer, CSObject, nullptr)
CS_IMPLEMENT_CLASS(DiagnosticLogger, CSObject, nullptr)

namespace
{
namespace fs = std::filesystem;

std::string formatEntry(const std::string& format, uint32_t threadId, const std::u16string& event,
                        const std::u16string& data, const std::u16string& value)
{
    const std::string e = com::ToUtf8(event), d = com::ToUtf8(data), v = com::ToUtf8(value);
    // The size is measured first and the text then printed into a buffer of that size plus the
    // terminator; the format takes the thread id as unsigned long and then three strings.
    const int size = std::snprintf(nullptr, 0, format.c_str(), static_cast<unsigned long>(threadId),
                                   e.c_str(), d.c_str(), v.c_str());
    // A format error or an empty result gives an empty line.
    if (size <= 0)
        return {};
    std::string line(size_t(size) + 1, '\0');
    std::snprintf(line.data(), line.size(), format.c_str(), static_cast<unsigned long>(threadId), e.c_str(),
                  d.c_str(), v.c_str());
    line.resize(size_t(size));
    return line;
}

// Doubled quotes keep a value one CSV field whatever it holds.
std::u16string csvQuoted(const std::u16string& value)
{
    std::u16string out;
    for (char16_t c : value) {
        out.push_back(c);
        // A value of a"b becomes a""b.
        if (c == u'"')
            out.push_back(u'"');
    }
    return out;
}

// Failures that may pass (a busy or interrupted system) are tried again; others would
// only fail the same way twelve times.
bool passing(int error)
{
    return error == EINTR || error == EAGAIN || error == EBUSY || error == EMFILE || error == ENFILE ||
           error == ETXTBSY || error == ENOSPC;
}

template <class Attempt> bool withRetries(Attempt attempt, int& error)
{
    // Twelve attempts: the first two run at once and each later one waits 10 ms first, so retries
    // sleep at most 100 ms in all.
    for (int i = 0; i < 12; ++i) {
        if (i >= 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (attempt())
            return true;
        // errno is read right after the failing attempt, so `error` holds the last failure's
        // cause.
        error = errno;
        if (!passing(error))
            return false;
    }
    return false;
}

// The folder exists, is ours, is no symlink and only we can enter it (made so if missing).
bool ensurePrivateFolder(const fs::path& folder)
{
    std::error_code ignored;
    // Missing parent folders are made with default permissions, and their errors are ignored; only
    // the last folder is checked.
    fs::create_directories(folder.parent_path(), ignored);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {
    };
    // lstat does not follow links, so a symlink in the folder's place fails the directory test.
    if (::lstat(folder.c_str(), &info) != 0)
        return false;
    // Group and other permission bits must all be clear, so a folder with mode 0750 is rejected.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}
} // namespace

CSLog::CSLog(std::u16string applicationName, std::u16string logName, uint32_t position)
    : applicationName(std::move(applicationName)), logName(std::move(logName)), position(position)
{
    filePath = BuildLogFilePath(PrivateFolder());
}

std::u16string CSLog::PrivateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // XDG_STATE_HOME is used only when it is an absolute path; otherwise the folder is under HOME,
    // or under a path that does not exist when HOME is unset.
    fs::path folder =
        state && state[0] == '/' ? fs::path(state) : fs::path(home ? home : "/nonexistent") / ".local/state";
    return com::ToUtf16((folder / "tesmocad").string());
}

std::u16string CSLog::BuildLogFilePath(const std::u16string& folder) const
{
    std::u16string path = folder;
    // A separator is added only when the folder does not already end in one.
    if (path.empty() || (path.back() != u'\\' && path.back() != u'/'))
        path += u'/';
    std::error_code ignored;
    // The executable's name without extension leads the name when /proc/self/exe can be read.
    const std::string executable = fs::read_symlink("/proc/self/exe", ignored).stem().string();
    if (!executable.empty())
        path += com::ToUtf16(executable) + u".";
    path += applicationName.empty() ? u"unknown." : applicationName + u".";
    if (!logName.empty())
        path += logName + u".";
    // Folder "/x", executable "app", application "Rep" and log "Trace" give
    // "/x/app.Rep.Trace.log".
    return path + u"log";
}

void CSLog::SetFileName(const std::u16string& name, bool asFolder)
{
    std::lock_guard lock(lock_);
    if (asFolder) {
        filePath = BuildLogFilePath(name);
    } else {
        filePath = name;
        // With log name "Trace", "out.log" and "out" both become "out_Trace.log"; ".log" alone is
        // not stripped because it needs more than four characters.
        const bool endsInLog = filePath.size() > 4 && filePath.ends_with(u".log");
        if (!logName.empty()) {
            if (endsInLog)
                filePath.resize(filePath.size() - 4);
            filePath += u"_" + logName + u".log";
        } else if (filePath.size() >= 5 && !filePath.ends_with(u".log")) {
            filePath += u".log";
        }
    }
    // A new file name gets the header again before its next entry.
    headerWritten = false;
}

void CSLog::ReadLogSettings(const std::u16string& keyPath)
{
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    auto read = [key](const char16_t* name, DWORD& value) {
        DWORD type = 0;
        DWORD size = sizeof value;
        return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                   ERROR_SUCCESS &&
               type == REG_DWORD && size == sizeof value;
    };
    DWORD value = 0;
    if (read(u"Destinations", value))
        destinations = value;
    // A Position of 0 is ignored and the constructor's value stays.
    if (read(u"Position", value) && value != 0)
        position = value;
    if (read(u"LogErrorsOnly", value))
        errorsOnly = value != 0;
    RegCloseKey(key);
}

void CSLog::WriteLogEntry(uint32_t threadId, const std::u16string& event, const std::u16string& data,
                          const std::u16string& value)
{
    // With no destinations the entry is dropped before the lock is taken.
    if (destinations == 0)
        return;
    std::lock_guard lock(lock_);
    if (destinations & 2) {
        const std::string format = DebuggerEntryFormat();
        if (!format.empty()) {
            const std::string line = formatEntry(format, threadId, event, data, value);
            // Standard error gets the value as given; only the file entry is CSV-quoted.
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }
    if (destinations & 1) {
        const std::string format = FileEntryFormat();
        if (!format.empty())
            appendEntry(com::ToUtf16(formatEntry(format, threadId, event, data, csvQuoted(value))));
    }
}

void CSLog::appendEntry(const std::u16string& line)
{
    if (filePath.empty())
        return;
    // The folder is checked, and made if missing, only when the log file lies directly in the
    // private folder; a folder that fails the check drops the entry.
    if (fs::path(com::ToUtf8(filePath)).parent_path() == fs::path(com::ToUtf8(PrivateFolder())) &&
        !ensurePrivateFolder(com::ToUtf8(PrivateFolder())))
        return;
    if (!headerWritten) {
        const std::string header = HeaderText();
        if (!header.empty())
            headerWritten = AppendToFile(filePath, com::ToUtf16(header)).ok;
    }
    const AppendResult result = AppendToFile(filePath, line);
    if (result.ok)
        return;
    std::string entry = com::ToUtf8(line);
    // The trailing newline is cut so the report stays on one line.
    if (!entry.empty() && entry.back() == '\n')
        entry.pop_back();
    // One line per failure, so that several failures stay readable.
    const std::string report = "Unexpected failure in file operation [" + result.operation + "], errno is [" +
                               std::to_string(result.error) + "], log entry string is [" + entry + "]\n";
    AppendToFile(filePath + u".FAILED", com::ToUtf16(report));
}

CSLog::AppendResult CSLog::AppendToFile(const std::u16string& path, const std::u16string& text)
{
    AppendResult result;
    if (path.empty() || text.empty()) {
        // An empty path or text fails with error 0, because no system call was made.
        result.operation = "Incorrect parameters";
        return result;
    }
    const std::string name = com::ToUtf8(path);
    userfile::DeclareStore(name); // a log, appended to in place (the tests' file watch)
    int handle = -1;
    if (!withRetries(
            [&] {
                // O_NOFOLLOW refuses a symlink as the file itself; a new file is readable and
                // writable only by its owner.
                handle = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
                return handle >= 0;
            },
            result.error)) {
        result.operation = "open";
        return result;
    }
    const std::unique_ptr<char[]> bytes = cs::ToAnsi(text.c_str());
    if (!bytes) {
        ::close(handle);
        result.operation = "MakeMBCS";
        return result;
    }
    const size_t size = std::strlen(bytes.get());
    size_t written = 0;
    const bool wrote = withRetries(
        [&] {
            // `written` keeps its value across retries, so a retry after a partial write sends
            // only the bytes still unwritten.
            while (written < size) {
                const ssize_t put = ::write(handle, bytes.get() + written, size - written);
                if (put < 0)
                    return false;
                written += size_t(put);
            }
            return true;
        },
        result.error);
    if (!wrote) {
        ::close(handle);
        result.operation = "write";
        return result;
    }
    // A close that failed has still released the descriptor: it is not tried again.
    if (::close(handle) != 0 && errno != EINTR) {
        // A close interrupted by EINTR is treated as success.
        result.operation = "close";
        result.error = errno;
        return result;
    }
    result = {true, {}, 0};
    return result;
}

uint32_t CSHiResTimer::ElapsedMilliseconds() const
{
    // A steady clock is not moved by changes to the wall clock; the count is truncated to 32 bits.
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
            .count());
}

DiagnosticLogger::DiagnosticLogger() : log_(cs::GlobalLog()) {}

DiagnosticLogger::~DiagnosticLogger()
{
    // Elapsed time is logged only when StartEvent ran while the log was on and position bit 2 is
    // set.
    if (log_.IsOn() && started_ && (log_.position & 2))
        LogNumber(u"Elapsed Time", timer_.ElapsedMilliseconds());
}

void DiagnosticLogger::StartEvent(const std::u16string& event, bool isError)
{
    // The event and error flag are stored even when the log is off, so later LogText calls filter
    // by them.
    event_ = event;
    isError_ = isError;
    if (!log_.IsOn())
        return;
    if (log_.position & 1) {
        // Position bit 1 adds the start time as hours, minutes and seconds.
        const QString time =
            QLocale::system().toString(QTime::currentTime(), QStringLiteral("HH':'mm':'ss")).left(16);
        LogText(u"Start Time", time.toStdU16String());
    }
    started_ = true;
}

void DiagnosticLogger::LogText(const std::u16string& data, const std::u16string& value)
{
    // In errors-only mode, entries of events not started as errors are dropped.
    if (!log_.IsOn() || (log_.errorsOnly && !isError_))
        return;
    log_.WriteLogEntry(CurrentThreadId(), event_, data, value);
}

void DiagnosticLogger::LogNumber(const std::u16string& data, uint32_t value)
{
    const std::string digits = std::to_string(value);
    LogText(data, std::u16string(digits.begin(), digits.end()));
}

namespace cs
{
DiagnosticLog& GlobalLog()
{
    // A function-local static, built on the first call and shared by every logger in the process.
    static DiagnosticLog log;
    return log;
}

std::u16string LogSettingsKey(const framework::Application* application, const CSLog& log)
{
    const std::u16string company = application ? application->RegistryKey() : std::u16string();
    const std::u16string profile = application ? application->ProfileName() : std::u16string();
    // A null application leaves the company and profile segments empty, giving
    // "SOFTWARE\\\\\\Logging\\" followed by the application and log names.
    return u"SOFTWARE\\" + company + u"\\" + profile + u"\\Logging\\" + log.applicationName + u"." +
           log.logName;
}
} // namespace cs
