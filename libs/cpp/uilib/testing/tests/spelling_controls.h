// Doubles of controls that call their clients and run event loops past their guard and their
// runner, each in one more spelling a hurried developer might write. Their source counts as a
// control's code (kControlsPath); the clients, the tests' own, call the watch from inside.
#pragma once

#include <functional>
#include <vector>

namespace spelling
{

inline constexpr const char* kControlsPath = "libs/cpp/uilib/testing/tests/spelling_controls.";

// What a control tells: the tests' clients implement it and call the watch first thing.
class Listener
{
  public:
    virtual ~Listener() = default;
    virtual void Changed() = 0;
    // Calls `back`, the control's code, from inside the client's own call (a client that calls
    // back into the control that called it).
    virtual void CallBack(const std::function<void()>& back) = 0;
};

using Listeners = std::vector<Listener*>;

struct ControlPlant {
    const char* spelling;
    // Runs the control's command with `listeners`.
    std::function<void(const Listeners& listeners)> command;
    // The command posts what it does for the event loop to run later: the test runs the loop.
    bool postsForLater = false;
};

// Each calls its listeners outside any call out of its own.
const std::vector<ControlPlant>& ClientCallPlants();
// Each starts an event loop outside the runner (uilib::RunModal).
const std::vector<ControlPlant>& LoopPlants();

} // namespace spelling
