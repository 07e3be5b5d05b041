// A CUPS server for tests: a private cupsd on 127.0.0.1 at a free port with its folders
// and logs in a folder of the test's, three queues that print to /dev/null ("TestA4", the
// default, and "TestLetter", each with a PPD of its own default paper and margins, and
// "Office,Annex", whose name and driver hold commas and quotes), and
// CUPS_SERVER pointing at it while it runs. Started by the constructor, stopped by its pid
// in the destructor; runs as root (cupsd then drops to the user lp) and as a normal user.
// cupsd and the tools run to set it up are tied to the constructing thread
// (testmain/child_process.h): construct it on the main thread or on one that outlives it.
// cupsd's own output goes to logs/cupsd.out, never to the test's.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace cups_test
{
class CupsServer
{
  public:
    static constexpr char DefaultQueue[] = "TestA4";
    static constexpr char LetterQueue[] = "TestLetter";
    static constexpr char Model[] = "Quarzel Test Printer";
    static constexpr char DeviceUri[] = "file:///dev/null";
    static constexpr char CommaQueue[] = "Office,Annex";
    static constexpr char CommaModel[] = "Evil, Model 'Q'";

    explicit CupsServer(const std::string& folder);
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool Running() const { return pid_ > 0; }
    // cupsd's process while it runs, for tests of its end.
    pid_t Pid() const { return pid_; }
    const std::string& Failure() const { return failure_; }

  private:
    bool start(const std::string& folder);
    bool addQueue(const char* name, const std::string& ppd, bool makeDefault);

    int port_ = 0;
    pid_t pid_ = -1;
    std::string failure_;
    std::optional<std::string> previousServer_;
};
} // namespace cups_test
