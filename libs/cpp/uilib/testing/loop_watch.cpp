#include "uilib/testing/loop_watch.h"

#include "uilib/control/call_out.h"

#include "forms/dialogs.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unwind.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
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

enum class Code { Control, Client, Other };

// Whose code a source file holds, by its path from the top of the tree: the controls' (the
// Anagrid module's and the control framework's, its container apart), a test's (the client
// of the controls), anything else (libraries, Qt).
const char* const kControlCode[] = {"clients/ui_controls/com/anagrid/", "libs/cpp/uilib/control/"};
const char* const kNotControlCode[] = {"/demo/", "/tool/", "libs/cpp/uilib/control/control_host."};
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
    std::set<std::pair<uintptr_t, uintptr_t>> reported;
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
};

_Unwind_Reason_Code Step(_Unwind_Context* context, void* argument)
{
    Walk& walk = *static_cast<Walk*>(argument);
    // The frames inside a guard lie below it: past them, the loop runs inside the guard.
    if (walk.guard && walk.guard < _Unwind_GetCFA(context)) {
        walk.decided = true;
        return _URC_NORMAL_STOP;
    }
    const uintptr_t returnAddress = _Unwind_GetIP(context);
    if (returnAddress == 0)
        return _URC_END_OF_STACK;
    const uintptr_t pc = returnAddress - 1;
    switch (CodeAt(pc)) {
    case Code::Control:
        if (!walk.control) {
            walk.control = pc;
            walk.controlStack = _Unwind_GetCFA(context);
            walk.called = walk.previous;
        }
        break;
    case Code::Client:
        walk.decided = true;
        walk.bypass = walk.control != 0;
        return _URC_NORMAL_STOP;
    case Code::Other:
        break;
    }
    walk.previous = pc;
    return _URC_NO_REASON;
}

void Report(const Walk& walk)
{
    Watch& watch = TheWatch();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test != watch.reportedIn) {
        watch.reported.clear();
        watch.reportedIn = test;
    }
    if (!watch.reported.emplace(walk.control, walk.controlStack).second)
        return;
    const std::string called = walk.called ? Symbolized(walk.called, "%f") : std::string("an event loop");
    ADD_FAILURE()
        << "An event loop started in a control's own code outside uilib::RunModal and any call out: "
        << Symbolized(walk.control, "%f at %s:%l") << " called " << called;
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

void CheckLoopStart()
{
    if (!Active())
        return;
    Walk walk{reinterpret_cast<uintptr_t>(CallOut::Innermost())};
    _Unwind_Backtrace(&Step, &walk);
    if (walk.decided ? walk.bypass : walk.control != 0)
        Report(walk);
}

} // namespace uilib::testing
