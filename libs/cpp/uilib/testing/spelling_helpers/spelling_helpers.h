// Helpers of a library that is no control's, which a control's code may call: they run what they
// are given, wait for something, or tell listeners, with no guard of their own.
#pragma once

#include <functional>
#include <vector>

namespace spelling
{

// Runs `each` for every item.
template <class Item>
void ForEach(const std::vector<Item>& items, const std::function<void(const Item&)>& each)
{
    for (const Item& item : items)
        each(item);
}

// Runs an event loop until `milliseconds` passed.
void WaitFor(int milliseconds);

// A base that keeps listeners and tells them, for classes that send notices.
class Broadcaster
{
  public:
    void Listen(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    // Tells every listener.
    void Broadcast();

  private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace spelling
