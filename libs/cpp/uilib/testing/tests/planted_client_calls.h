#pragma once
// Doubles of a control's calls to its client for the call-out watch: this file's code (and its
// .cpp's) counts as a control's, as planted_controls.h does. Each way a control's code can reach
// a client's object is a function that calls the client once, as a hurried developer would write
// it, with no call out open; the guarded ways open one first, as the rule asks.
#include <QWidget>

#include <span>

namespace planted
{

inline constexpr char kClientCallsPath[] = "libs/cpp/uilib/testing/tests/planted_client_calls";

// What a control holds of its client: the test's object, whose member checks how it was called.
class ClientObject
{
  public:
    virtual ~ClientObject() = default;
    virtual void Tell() = 0;
};

// A way of calling the client from the control's code, over the control's window.
struct ClientCall {
    const char* spelling;
    void (*call)(QWidget& window, ClientObject& client);
};
// Each way with no call out around the call, in another spelling.
std::span<const ClientCall> UnguardedClientCalls();
// Each way with the control's call out around the call.
std::span<const ClientCall> GuardedClientCalls();

} // namespace planted
