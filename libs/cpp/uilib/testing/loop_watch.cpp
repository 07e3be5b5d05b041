#include "uilib/testing/loop_watch.h"

#include "uilib/control/call_out.h"

#include "forms/dialogs.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <unwind.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// The sanitizers' symbolizer, linked in a tree built with them.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* out, size_t size)
    __attribute__((weak));

namespace uilib::testing
{

namespace
{

enum class Code { Control, Runner, Client, Other };

// Whose code a source file holds, by its path from the top of the tree: the controls' (the
// Anagrid and Vaultpick modules', the drawing add-ons' and the control framework's, its
// container apart), a test's (the client of the controls), anything else (libraries, Qt).
const char* const kControlCode[] = {
    "clients/ui_controls/com/anagrid/",
    "clients/ui_controls/com/Vaultpick/",
    "drawaddons/gravikaux/",
    "drawaddons/grvnttgeo/com/",
    "libs/cpp/uilib/control/",
};
// Within those folders, code that is no control's: Anagrid's two programs of its own (a
// demonstration window and a developer's tool), the objects it makes for clients to build their
// own models from (the link editor's model over a database schema, its collections); the
// Vaultpick module's shell and its server objects that are no controls (the download utilities,
// the repository page and its filter, the logon dialog, which hosts the logon control as any
// client does, the new-folder dialog the page runs) with the dispatch tables and the window
// template helper they share; the add-ons' module shells; and the container that hosts controls.
const char* const kNotControlCode[] = {
    "clients/ui_controls/com/anagrid/gridwindow/demo/",
    "clients/ui_controls/com/anagrid/gridengine/tool/",
    "clients/ui_controls/com/anagrid/linkeditor/schemamodel/",
    "clients/ui_controls/com/anagrid/linkeditor/vl_collection.",
    "clients/ui_controls/com/Vaultpick/vaultpick_module.",
    "clients/ui_controls/com/Vaultpick/object_map.",
    "clients/ui_controls/com/Vaultpick/vaultpick_tables.",
    "clients/ui_controls/com/Vaultpick/download_util.",
    "clients/ui_controls/com/Vaultpick/webdav_download_util.",
    "clients/ui_controls/com/Vaultpick/senterprisedownloadutil.",
    "clients/ui_controls/com/Vaultpick/enterprise_page_filter.",
    "clients/ui_controls/com/Vaultpick/enterprise/senterprisepageinfo.",
    "clients/ui_controls/com/Vaultpick/enterprise/senterpriselogondialog.",
    "clients/ui_controls/com/Vaultpick/enterprise/new_folder_dialog.",
    "clients/ui_controls/com/Vaultpick/enterprise/template_window.",
    "drawaddons/gravikaux/com/module.",
    "drawaddons/grvnttgeo/com/module.",
    "libs/cpp/uilib/control/control_host.",
};
// The runner: the one place a control's own code may start a modal loop.
const char kRunnerCode[] = "libs/cpp/uilib/control/run_modal.";
const char kClientCode[] = "/tests/";

bool Holds(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

struct Watch {
    std::vector<std::string> doubles;
    // Each code address met so far, known.
    std::unordered_map<uintptr_t, Code> known;
    // The places reported in the test running now, with the depth of the stack there: a loop
    // that goes round is reported once.
    std::set<std::tuple<uintptr_t, uintptr_t, uintptr_t>> reported;
    const ::testing::TestInfo* reportedIn = nullptr;
};

Watch& TheWatch()
{
    static Watch watch;
    return watch;
}

std::string Symbolized(uintptr_t pc, const char* format)
{
    char text[4096] = "";
    __sanitizer_symbolize_pc(reinterpret_cast<void*>(pc), format, text, sizeof text);
    return text;
}

Code CodeOfFile(const std::string& file)
{
    for (const std::string& path : TheWatch().doubles)
        if (Holds(file, path))
            return Code::Control;
    if (Holds(file, kClientCode))
        return Code::Client;
    if (Holds(file, kRunnerCode))
        return Code::Runner;
    for (const char* part : kNotControlCode)
        if (Holds(file, part))
            return Code::Other;
    for (const char* part : kControlCode)
        if (Holds(file, part))
            return Code::Control;
    return Code::Other;
}

// `pc` lies inside a call (a return address less one).
Code CodeAt(uintptr_t pc)
{
    const auto [entry, added] = TheWatch().known.try_emplace(pc, Code::Other);
    if (!added)
        return entry->second;
    // The system's libraries (Qt's, the C++ library's) hold no code of ours.
    Dl_info module{};
    if (dladdr(reinterpret_cast<void*>(pc), &module) && module.dli_fname) {
        const std::string_view path = module.dli_fname;
        if (path.starts_with("/usr/") || path.starts_with("/lib"))
            return Code::Other;
    }
    return entry->second = CodeOfFile(Symbolized(pc, "%s"));
}

// The stack read outwards from where a loop starts.
struct Walk {
    uintptr_t guard;
    bool decided = false;
    bool bypass = false;
    // The innermost frame of a control's code (where in the code, and the stack there), and
    // the one it called.
    uintptr_t control = 0;
    uintptr_t controlStack = 0;
    uintptr_t called = 0;
    uintptr_t previous = 0;
    // The loop ran under a guard the control opened itself (in this frame), not its runner's.
    bool underOwnGuard = false;
    uintptr_t guardHolder = 0;
    // Read from inside a client's member, not where a loop starts: the client's own frames
    // and whatever called it are passed over up to the control's code that called out, and
    // any guard of the control allows the call.
    bool clientCall = false;
    bool reachedControl = false;
    // The frame of the client's code the control's code was entered from, when one was met.
    uintptr_t enteredFrom = 0;
    // A client's call: that frame, met, while the next tells whether it holds the guard.
    uintptr_t pendingClient = 0;
};

_Unwind_Reason_Code Step(_Unwind_Context* context, void* argument)
{
    Walk& walk = *static_cast<Walk*>(argument);
    const uintptr_t returnAddress = _Unwind_GetIP(context);
    if (returnAddress == 0)
        return _URC_END_OF_STACK;
    const uintptr_t pc = returnAddress - 1;
    // The frames inside a guard lie below it: once past them, the frame read last holds the
    // guard. A guard allows the loops of the code it calls, the client's (met above, before
    // any frame of a control's), and the loop its runner starts; a guard a control opened
    // itself, with only its own code and libraries' between it and the loop, allows nothing:
    // the control ran the loop under it.
    const bool pastGuard = walk.guard && walk.guard < _Unwind_GetCFA(context);
    // A client's call: the frame of the client's code met last holds the guard the call runs
    // in (a test that stands in for the control's own command opens one there), or not.
    if (walk.pendingClient) {
        walk.decided = true;
        walk.bypass = !pastGuard;
        walk.enteredFrom = walk.pendingClient;
        return _URC_NORMAL_STOP;
    }
    if (pastGuard) {
        walk.decided = true;
        if (!walk.clientCall && walk.previous && CodeAt(walk.previous) == Code::Control) {
            walk.bypass = true;
            walk.underOwnGuard = true;
            walk.guardHolder = walk.previous;
            if (!walk.control)
                walk.control = walk.previous;
        }
        return _URC_NORMAL_STOP;
    }
    const Code code = CodeAt(pc);
    if (walk.clientCall && !walk.reachedControl) {
        if (code != Code::Control && code != Code::Runner) {
            walk.previous = pc;
            return _URC_NO_REASON;
        }
        walk.reachedControl = true;
    }
    switch (code) {
    case Code::Control:
    case Code::Runner:
        if (!walk.control) {
            walk.control = pc;
            walk.controlStack = _Unwind_GetCFA(context);
            walk.called = walk.previous;
        }
        break;
    case Code::Client:
        if (walk.clientCall && walk.control) {
            walk.pendingClient = pc;
            walk.previous = pc;
            return _URC_NO_REASON;
        }
        walk.decided = true;
        walk.bypass = walk.control != 0;
        walk.enteredFrom = pc;
        return _URC_NORMAL_STOP;
    case Code::Other:
        break;
    }
    walk.previous = pc;
    return _URC_NO_REASON;
}

// Whether a place is reported for the first time in the test running now: a loop that goes
// round is reported once.
bool FirstInThisTest(const std::tuple<uintptr_t, uintptr_t, uintptr_t>& place)
{
    Watch& watch = TheWatch();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test != watch.reportedIn) {
        watch.reported.clear();
        watch.reportedIn = test;
    }
    return watch.reported.insert(place).second;
}

void Report(const Walk& walk)
{
    if (!FirstInThisTest({walk.control, walk.controlStack, walk.guardHolder}))
        return;
    const std::string called = walk.called ? Symbolized(walk.called, "%f") : std::string("an event loop");
    const std::string entered = walk.enteredFrom ? " (the control's code was entered from " +
                                                       Symbolized(walk.enteredFrom, "%f at %s:%l") + ")"
                                                 : std::string();
    if (walk.clientCall) {
        ADD_FAILURE() << "A control called its client outside any call out (uilib::CallOut): "
                      << Symbolized(walk.control, "%f at %s:%l") << " called " << called << entered;
        return;
    }
    ADD_FAILURE()
        << (walk.underOwnGuard
                ? "An event loop started in a control's own code under a call out of its own, not its "
                  "client's code nor uilib::RunModal: "
                : "An event loop started in a control's own code outside uilib::RunModal and any call out: ")
        << Symbolized(walk.control, "%f at %s:%l") << " called " << called << entered;
}

// A guard belongs to the command on whose stack it lives: one kept on the heap or in an object
// outlives its command and would let every later loop pass as run inside a call out.
bool OnThisThreadsStack(uintptr_t address)
{
    thread_local const std::pair<uintptr_t, uintptr_t> stack = [] {
        pthread_attr_t attributes;
        void* low = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstack(&attributes, &low, &size);
            pthread_attr_destroy(&attributes);
        }
        const auto begin = reinterpret_cast<uintptr_t>(low);
        return std::pair{begin, begin + size};
    }();
    return stack.first == stack.second || (address >= stack.first && address < stack.second);
}

void ReportGuardOffTheStack(uintptr_t guard)
{
    if (!FirstInThisTest({guard, 0, 0}))
        return;
    ADD_FAILURE()
        << "A loop started or a client was called while the innermost call out is kept off the "
           "stack (on the heap or in an object): a guard lives on the stack of the command it guards";
}

// Installs the check once the application is there, for every case of the program.
class Installation final : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        if (!Active()) {
            std::fprintf(stderr,
                         "The event-loop watch is off: this tree has no sanitizer to read the stack.\n");
            return;
        }
        if (!QCoreApplication::instance())
            return;
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, &CheckLoopStart);
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                             &CheckLoopStart);
        }
        forms::SetModalListener(&CheckLoopStart);
        // The symbolizer reads the program's debugging information the first time it is
        // asked: here, rather than inside some test's first loop, where a watchdog may be
        // counting.
        CodeAt(reinterpret_cast<uintptr_t>(&CheckLoopStart));
    }
};

[[maybe_unused]] const ::testing::Environment* const installation =
    ::testing::AddGlobalTestEnvironment(new Installation);

} // namespace

bool Active()
{
    return __sanitizer_symbolize_pc != nullptr;
}

void CountAsControlCode(const std::string& path)
{
    Watch& watch = TheWatch();
    if (std::find(watch.doubles.begin(), watch.doubles.end(), path) != watch.doubles.end())
        return;
    watch.doubles.push_back(path);
    watch.known.clear();
}

namespace
{
// Reads the stack from here outwards, as where a loop starts or as inside a client's call.
void CheckStack(bool clientCall)
{
    if (!Active())
        return;
    const auto guard = reinterpret_cast<uintptr_t>(CallOut::Innermost());
    if (guard && !OnThisThreadsStack(guard)) {
        ReportGuardOffTheStack(guard);
        return;
    }
    Walk walk{guard};
    walk.clientCall = clientCall;
    _Unwind_Backtrace(&Step, &walk);
    if (walk.decided ? walk.bypass : walk.control != 0)
        Report(walk);
}
} // namespace

void CheckLoopStart()
{
    CheckStack(false);
}

} // namespace uilib::testing

// Sending the posted events by hand runs the client's posted code (its timers' and queued
// calls' work, deferred deletions) as a loop would, without asking the event dispatcher for
// anything: the program's own calls come here, before Qt's, and are checked as a loop's start.
// Qt's calls inside its own library stay its own.
void QCoreApplication::sendPostedEvents(QObject* receiver, int eventType)
{
    using Send = void (*)(QObject*, int);
    static const auto qts =
        reinterpret_cast<Send>(dlsym(RTLD_NEXT, "_ZN16QCoreApplication16sendPostedEventsEP7QObjecti"));
    if (!qts) {
        std::fputs("loop watch: no QCoreApplication::sendPostedEvents after the program's\n", stderr);
        std::abort();
    }
    uilib::testing::CheckLoopStart();
    qts(receiver, eventType);
}

namespace uilib::testing
{

void CheckClientCalled()
{
    CheckStack(true);
}

} // namespace uilib::testing
