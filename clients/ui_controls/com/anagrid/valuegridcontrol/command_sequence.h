// The commands of the toolbar, the context menu and the shortcuts run one at a time. A long
// command (reading the source to its end, copying a large block) lets the window's events in
// through its progress window, and a command among them would act on the grid as it was
// before the running one ends (a copy of the old selection while "select all" still reads):
// such a command waits for its turn instead, and is dropped when the user stopped the one
// before it (Escape), since it was meant for the state that one would have made.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace valuegridcontrol
{

template <class Command> class CommandSequence
{
  public:
    // Commands that may wait at once; keys held down add no more than this.
    static constexpr std::size_t kMostWaiting = 32;

    // Whether a command runs now: `command` then waits for its turn (or is dropped when too
    // many wait already) and the caller does not run it.
    bool Defer(const Command& command)
    {
        if (!running_)
            return false;
        if (waiting_.size() < kMostWaiting)
            waiting_.push_back(command);
        return true;
    }
    // The caller runs a command now.
    void Start() { running_ = true; }
    // The command that ran has ended: the next waiting one, to run now; none when none
    // waits or when the one that ended was stopped (the waiting ones are dropped), and no
    // command runs any more.
    std::optional<Command> Next(bool stopped)
    {
        if (stopped)
            waiting_.clear();
        if (waiting_.empty()) {
            running_ = false;
            return std::nullopt;
        }
        Command next = waiting_.front();
        waiting_.pop_front();
        return next;
    }
    bool Running() const { return running_; }

  private:
    bool running_ = false;
    std::deque<Command> waiting_;
};

} // namespace valuegridcontrol
