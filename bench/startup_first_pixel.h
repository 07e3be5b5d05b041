// The start-up benchmark's stopwatch on an X server, outside the programs it starts: it sees
// each top-level window a program creates and the moment the first pixels drawn into one of
// them reach the server (a damage report), which is when the user can see the window, not when
// the program has handled its paint event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace bench
{

class FirstPixelWatch
{
  public:
    // Connects to `display` (":n"); without the damage extension the watch is not usable.
    explicit FirstPixelWatch(const std::string& display);
    ~FirstPixelWatch();
    FirstPixelWatch(const FirstPixelWatch&) = delete;
    FirstPixelWatch& operator=(const FirstPixelWatch&) = delete;

    bool usable() const { return usable_; }

    // Forgets the windows seen so far: the next wait counts only windows created after this.
    void arm();
    // Waits until something has been drawn into a window created since arm(); false when
    // nothing came within timeoutMs.
    bool waitFirstPixel(int timeoutMs);
    // Waits until every window created since arm() has been destroyed (its program ended), so
    // that no late report of those windows falls into the next start.
    void waitWindowsGone(int timeoutMs);

  private:
    enum class Seen { Nothing, Pixel };
    // Handles the events that have arrived; Pixel once a watched window has been drawn into.
    Seen handleEvents();
    bool waitReadable(int timeoutMs) const;

    xcb_connection_t* connection_ = nullptr;
    uint8_t damageEventBase_ = 0;
    bool usable_ = false;
    std::vector<uint32_t> windows_;
};

} // namespace bench
