// The library's diagnostics log: off unless switched on in the registry (HKLM
// SOFTWARE\<company>\<application>\Logging\<applicationName>.<logName>, REG_DWORD values
// "Destinations" (1 file, 2 standard error), "Position" (1 "Start Time", 2 "Elapsed
// Time") and "LogErrorsOnly"). Entries are comma-separated lines appended to a file in a
// folder private to the user ($XDG_STATE_HOME/tesmocad, made 0700), opened without
// following a symlink and created 0600; a value's quotes are doubled, and entries of
// concurrent threads never interleave.
#pragma once

#include "cs_object.h"

#include "com/types.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace framework
{
class Application;
}

class CSLog : public CSObject
{
    CS_DECLARE_CLASS(CSLog)
  public:
    CSLog(std::u16string applicationName, std::u16string logName, uint32_t position);

    virtual void AddDestinations(uint32_t bits) { destinations |= bits; }
    // With `asFolder` the file goes into that folder under the log's own name; else the
    // name is the file, with "_<logName>.log" (or ".log") made its ending.
    virtual void SetFileName(const std::u16string& name, bool asFolder);
    virtual std::string HeaderText() const { return {}; }
    // printf forms taking (thread id, event, data, value) as unsigned long and three
    // UTF-8 strings; an empty form suppresses that destination.
    virtual std::string FileEntryFormat() const { return {}; }
    virtual std::string DebuggerEntryFormat() const { return {}; }

    // Reads the switches under HKEY_LOCAL_MACHINE `keyPath`; missing or mistyped values
    // keep their defaults.
    void ReadLogSettings(const std::u16string& keyPath);
    void WriteLogEntry(uint32_t threadId, const std::u16string& event, const std::u16string& data,
                       const std::u16string& value);
    bool IsOn() const { return destinations != 0; }

    // <folder>/<executable>.<applicationName or "unknown">.<logName>.log; the default
    // folder is the user's private state folder.
    std::u16string BuildLogFilePath(const std::u16string& folder) const;
    static std::u16string PrivateFolder();

    struct AppendResult {
        bool ok = false;
        std::string operation; // "open", "write", "close", "MakeMBCS", "Incorrect parameters"
        int error = 0;
    };
    // Appends `text` (in the ANSI code page) to `path`, retrying passing failures.
    static AppendResult AppendToFile(const std::u16string& path, const std::u16string& text);

    std::u16string applicationName;
    std::u16string logName;
    bool headerWritten = false;
    uint32_t destinations = 0;
    uint32_t position;
    bool errorsOnly = false;
    std::u16string filePath;

  private:
    void appendEntry(const std::u16string& line);
    std::mutex lock_;
};

class DiagnosticLog : public CSLog
{
    CS_DECLARE_CLASS(DiagnosticLog)
  public:
    DiagnosticLog() : CSLog(u"qzw", u"Diagnostics", 2) {}
    std::string HeaderText() const override { return "Thread,Event,Data,Value\n"; }
    std::string FileEntryFormat() const override { return "0x%lx,%s,%s,\"%s\"\n"; }
    std::string DebuggerEntryFormat() const override { return "Thread: 0x%lx\t Event: %-35s %-30s: %s\n"; }
};

class CSHiResTimer : public CSObject
{
    CS_DECLARE_CLASS(CSHiResTimer)
  public:
    CSHiResTimer() { StartTimer(); }
    void StartTimer() { start_ = std::chrono::steady_clock::now(); }
    uint32_t ElapsedMilliseconds() const;

  private:
    std::chrono::steady_clock::time_point start_;
};

// One event of the global log: its data entries, a "Start Time" and an "Elapsed Time".
class DiagnosticLogger : public CSObject
{
    CS_DECLARE_CLASS(DiagnosticLogger)
  public:
    DiagnosticLogger();
    ~DiagnosticLogger() override;
    void StartEvent(const std::u16string& event, bool isError);
    void LogText(const std::u16string& data, const std::u16string& value);
    void LogNumber(const std::u16string& data, uint32_t value);

  private:
    CSLog& log_;
    CSHiResTimer timer_;
    std::u16string event_;
    bool started_ = false;
    bool isError_ = false;
};

namespace cs
{
// The one process-wide log.
DiagnosticLog& GlobalLog();
// SOFTWARE\<registry key>\<profile name>\Logging\<applicationName>.<logName> (the first
// two parts empty without an application).
std::u16string LogSettingsKey(const framework::Application* application, const CSLog& log);
} // namespace cs
