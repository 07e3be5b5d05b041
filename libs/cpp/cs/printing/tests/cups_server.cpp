/*
 * Runs a private cupsd for tests and stops it again. The constructor calls start up to three times
 * until pid_ is positive. Each call wipes and recreates the cups tree under the given folder,
 * writes both configuration files and three PPDs, spawns cupsd tied to the calling thread, waits
 * for its port to answer, points CUPS_SERVER and this thread's CUPS client at it, and adds the
 * queues with lpadmin. When start returns, pid_ is positive only if it succeeded; each failure
 * path leaves pid_ at -1 and puts its reason in failure_. The destructor ends the process and puts
 * CUPS_SERVER back as it was found.
 */
#include "cups_server.h"

#include "testmain/child_process.h"
#include "webdav/tests/dav_server.h"

#include <cups/cups.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace cups_test
{
namespace
{
namespace fs = std::filesystem;

// A PPD of a printer with A4 and Letter; the margins are 18 points left and right, 36
// points top and bottom.
std::string Ppd(const std::string& paper, const std::string& model = CupsServer::Model)
{
    // The paper fills every Default* line, so one text gives a PPD per default paper, and model
    // fills the model and both nick names. The imageable areas keep the margins at the far edges
    // too: A4's "18 36 577 806" ends at 595 − 18 and 842 − 36.
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"QTEST.PPD\"\n*Manufacturer: \"Quarzel\"\n"
           "*Product: \"(Test Printer)\"\n*ModelName: \"" +
           model +
           "\"\n"
           "*ShortNickName: \"" +
           model + "\"\n*NickName: \"" + model +
           "\"\n"
           "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: "
           "Gray\n"
           "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
           "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
           "*DefaultPageSize: " +
           paper +
           "\n"
           "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
           "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
           "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
           "*DefaultPageRegion: " +
           paper +
           "\n"
           "*PageRegion Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
           "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
           "*DefaultImageableArea: " +
           paper +
           "\n"
           "*ImageableArea Letter/US Letter: \"18 36 594 756\"\n*ImageableArea A4/A4: \"18 36 577 806\"\n"
           "*DefaultPaperDimension: " +
           paper +
           "\n"
           "*PaperDimension Letter/US Letter: \"612 792\"\n*PaperDimension A4/A4: \"595 842\"\n";
}

// Answers the first place/name that is executable, or falls back to the bare name when none is.
std::string Program(const char* name, std::initializer_list<const char*> places)
{
    for (const char* place : places) {
        const std::string candidate = std::string(place) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return name;
}

// Runs a program to its end, its output dropped; true when it ended with 0.
bool Run(const std::vector<std::string>& arguments)
{
    // Blocks until the child ends; only a normal exit with status 0 counts, so a program ended by
    // a signal is a failure.
    const pid_t pid = testmain::SpawnTiedToThisThread(arguments);
    if (pid < 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

CupsServer::CupsServer(const std::string& folder)
{
    // Read before start overwrites CUPS_SERVER, so the destructor can restore the value the
    // process had, or remove it if there was none.
    if (const char* server = std::getenv("CUPS_SERVER"))
        previousServer_ = server;
    // A failed start leaves pid_ at -1, so the next attempt begins again on a new port with wiped
    // folders; after three failures Failure() holds the last reason.
    for (int attempt = 0; attempt < 3 && !Running(); ++attempt)
        start(folder);
}

CupsServer::~CupsServer()
{
    // Reaping after SIGTERM leaves no zombie and means cupsd has ended before the test removes its
    // folder.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (previousServer_)
        setenv("CUPS_SERVER", previousServer_->c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr); // the client keeps its server per thread: read it again
}

bool CupsServer::start(const std::string& folder)
{
    const fs::path base = fs::path(folder) / "cups";
    std::error_code ignored;
    // Leftover spool, state and logs of an earlier attempt would otherwise reach the new cupsd;
    // errors are ignored because a missing tree is the usual case.
    fs::remove_all(base, ignored);
    for (const char* area : {"spool", "cache", "state", "logs", "ppd"})
        fs::create_directories(base / area, ignored);
    // 0 means no free port was found, and nothing has been spawned yet.
    port_ = webdav_test::FreeLoopbackPort();
    if (port_ == 0) {
        failure_ = "no free port";
        return false;
    }
    const bool root = geteuid() == 0;
    webdav_test::WriteFile((base / "cupsd.conf").string(),
                           "Listen 127.0.0.1:" + std::to_string(port_) +
                               "\nLogLevel warn\nBrowsing No\n"
                               "WebInterface No\nDefaultAuthType None\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n");
    // cupsd refuses to run jobs as root: as root it becomes lp, which must reach its folders.
    webdav_test::WriteFile(
        (base / "cups-files.conf").string(),
        std::string("FileDevice Yes\n") + (root ? "User lp\nGroup lp\n" : "") + "ServerRoot " +
            base.string() + "\nRequestRoot " + (base / "spool").string() + "\nCacheDir " +
            (base / "cache").string() + "\nStateDir " + (base / "state").string() + "\nTempDir " +
            (base / "spool").string() + "\nAccessLog " + (base / "logs/access_log").string() + "\nErrorLog " +
            (base / "logs/error_log").string() + "\nPageLog " + (base / "logs/page_log").string() +
            "\nServerBin /usr/lib/cups\n"
            "DataDir /usr/share/cups\n");
    // Only the four areas cupsd writes are handed to lp; the test folder gets others' execute and
    // the cups folder execute and read, so lp can reach them.
    if (root) {
        for (const char* area : {"spool", "cache", "state", "logs"})
            Run({"chown", "-R", "lp", (base / area).string()});
        fs::permissions(fs::path(folder), fs::perms::others_exec, fs::perm_options::add, ignored);
        fs::permissions(base, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add,
                        ignored);
    }
    // The same PPD text with different defaults gives TestA4 an A4 page and TestLetter a Letter
    // page; the comma PPD carries the model name with commas and quotes.
    webdav_test::WriteFile((base / "a4.ppd").string(), Ppd("A4"));
    webdav_test::WriteFile((base / "letter.ppd").string(), Ppd("Letter"));
    webdav_test::WriteFile((base / "comma.ppd").string(), Ppd("A4", CommaModel));

    const std::string program = Program("cupsd", {"/usr/sbin", "/usr/local/sbin"});
    std::string why;
    // -f keeps cupsd in the foreground, so the spawned pid is cupsd itself and SIGTERM to it ends
    // the server; -c and -s name the two files written above.
    const pid_t pid = testmain::SpawnTiedToThisThread(
        {program, "-f", "-c", (base / "cupsd.conf").string(), "-s", (base / "cups-files.conf").string()},
        (base / "logs/cupsd.out").string(), &why);
    if (pid < 0) {
        failure_ = "cupsd cannot be started (is cups-daemon installed?): " + why;
        return false;
    }
    pid_ = pid;
    using namespace std::chrono;
    // Polls every 5 ms for up to 10 seconds. A cupsd that exits by itself is reaped by the
    // non-blocking waitpid; one still running past the deadline is terminated and reaped.
    const auto deadline = steady_clock::now() + seconds(10);
    while (!webdav_test::LoopbackAnswers(port_)) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_ || steady_clock::now() > deadline) {
            if (pid_ > 0 && steady_clock::now() > deadline) {
                kill(pid_, SIGTERM);
                waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
            failure_ = "cupsd did not answer (see " + (base / "logs/error_log").string() + ")";
            return false;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    const std::string address = "127.0.0.1:" + std::to_string(port_);
    // The environment variable reaches lpadmin and other child programs, and cupsSetServer reaches
    // this thread's CUPS client; both are set before the queues are added.
    setenv("CUPS_SERVER", address.c_str(), 1);
    cupsSetServer(address.c_str());
    // The A4 queue is added first and made the default; the chain stops at the first queue that
    // fails.
    if (!addQueue(DefaultQueue, (base / "a4.ppd").string(), true) ||
        !addQueue(LetterQueue, (base / "letter.ppd").string(), false) ||
        !addQueue(CommaQueue, (base / "comma.ppd").string(), false)) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        failure_ = "lpadmin could not add the test queues (is cups-client installed?)";
        return false;
    }
    // Clears the reason an earlier failed attempt left.
    failure_.clear();
    return true;
}

bool CupsServer::addQueue(const char* name, const std::string& ppd, bool makeDefault)
{
    const std::string lpadmin = Program("lpadmin", {"/usr/sbin", "/usr/bin"});
    // -E enables the queue and lets it accept jobs, -v gives its device URI and -P its PPD.
    if (!Run({lpadmin, "-p", name, "-E", "-v", DeviceUri, "-P", ppd}))
        return false;
    // Only the default queue needs the second lpadmin call.
    return !makeDefault || Run({lpadmin, "-d", name});
}
} // namespace cups_test
