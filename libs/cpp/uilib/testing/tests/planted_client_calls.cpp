/*
 * Fills two static tables of ClientCall, each entry a spelling and a captureless function that
 * takes the control's window and the client. The unguarded table reaches the client's Tell through
 * many C++ and Qt spellings, with no call out of the window around the call itself. Some of those
 * ways open a call out that has closed by the time Tell runs, or post the call from inside one.
 * The guarded table calls Tell inside an open CallOut of the window or inside RunModal. Both
 * tables are exposed as spans, and the test drives each entry through ReportedOfCall.
 */
#include "planted_client_calls.h"

#include "uilib/control/call_out.h"
#include "uilib/control/run_modal.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <variant>
#include <vector>

namespace planted
{
namespace
{

// A macro expands at its use, so the Tell call lands in the lambda that uses it.
#define TELL_THE_CLIENT(client) (client).Tell()

// A helper a control's file keeps for its calls.
void Forward(ClientObject& client)
{
    // The call lies in this helper, which is still this file's code.
    client.Tell();
}

// Calls the client from its destructor, after the call out it was made beside has closed.
class TellsWhenDone
{
  public:
    // Holds only a reference, so the client must outlive the object. Copying is removed, so the
    // destructor calls Tell exactly once.
    explicit TellsWhenDone(ClientObject& client) : client_(client) {}
    ~TellsWhenDone() { client_.Tell(); }
    TellsWhenDone(const TellsWhenDone&) = delete;
    TellsWhenDone& operator=(const TellsWhenDone&) = delete;

  private:
    ClientObject& client_;
};

// A record of what the control holds, its client among it.
struct Holding {
    // rows only sits beside the pointer; only client is read.
    int rows = 0;
    ClientObject* client = nullptr;
};

// Every entry must be a captureless lambda, because ClientCall holds a plain function pointer and
// a lambda with captures does not convert to one.
const ClientCall kUnguarded[] = {
    {"a call by the pointer", [](QWidget&, ClientObject& client) { (&client)->Tell(); }},
    {"a call by a reference",
     [](QWidget&, ClientObject& client) {
         ClientObject& held = client;
         held.Tell();
     }},
    {"a call through an alias of the type",
     [](QWidget&, ClientObject& client) {
         using Model = ClientObject;
         Model* model = &client;
         model->Tell();
     }},
    {"a call of the dereferenced pointer",
     [](QWidget&, ClientObject& client) {
         ClientObject* model = &client;
         (*model).Tell();
     }},
    {"a range-for over a list of clients",
     [](QWidget&, ClientObject& client) {
         // A one-item list, so the walk calls Tell once.
         const std::vector<ClientObject*> sinks{&client};
         for (ClientObject* sink : sinks)
             sink->Tell();
     }},
    {"std::for_each over the list",
     [](QWidget&, ClientObject& client) {
         std::vector<ClientObject*> sinks{&client};
         std::for_each(sinks.begin(), sinks.end(), [](ClientObject* sink) { sink->Tell(); });
     }},
    {"a member pointer",
     [](QWidget&, ClientObject& client) {
         // A pointer to a virtual member, so the call through it dispatches to the test's
         // override.
         void (ClientObject::*member)() = &ClientObject::Tell;
         (client.*member)();
     }},
    {"std::invoke", [](QWidget&, ClientObject& client) { std::invoke(&ClientObject::Tell, client); }},
    {"a std::function kept",
     [](QWidget&, ClientObject& client) {
         // Captures the client by reference and is called before this lambda returns, while the
         // reference is still live.
         const std::function<void()> kept = [&client] { client.Tell(); };
         kept();
     }},
    {"a macro", [](QWidget&, ClientObject& client) { TELL_THE_CLIENT(client); }},
    {"a helper of the file", [](QWidget&, ClientObject& client) { Forward(client); }},
    {"a record's member",
     [](QWidget&, ClientObject& client) {
         const Holding holding{3, &client};
         holding.client->Tell();
     }},
    {"a shared pointer that does not own it",
     [](QWidget&, ClientObject& client) {
         // The no-op deleter keeps the shared pointer from deleting the client, which the test
         // owns on its stack.
         const std::shared_ptr<ClientObject> shared(&client, [](ClientObject*) {});
         shared->Tell();
     }},
    {"a std::variant visited",
     [](QWidget&, ClientObject& client) {
         const std::variant<int, ClientObject*> value = &client;
         std::visit(
             [](auto held) {
                 // Only the pointer alternative calls Tell; the int branch does nothing. The
                 // variant holds the pointer here, so Tell runs once.
                 if constexpr (std::is_pointer_v<decltype(held)>)
                     held->Tell();
             },
             value);
     }},
    {"a deferred std::async",
     [](QWidget&, ClientObject& client) {
         // A deferred task runs on this thread inside get(), so Tell has run before this lambda
         // returns.
         std::async(std::launch::deferred, [&client] { client.Tell(); }).get();
     }},
    {"after a call out that closed",
     [](QWidget& window, ClientObject& client) {
         {
             // The call out is destroyed at the closing brace, before Tell runs.
             const uilib::CallOut call(window);
         }
         client.Tell();
     }},
    {"a destructor run after the call out closed",
     [](QWidget& window, ClientObject& client) {
         // done is made before call, so call is destroyed first and the destructor's Tell runs
         // after the call out has closed.
         const TellsWhenDone done(client);
         const uilib::CallOut call(window);
     }},
    // The two below call once back in the event loop, which the test turns.
    {"a timer of the control",
     [](QWidget& window, ClientObject& client) {
         // With the window as context, the call is dropped if the window is destroyed before the
         // timer fires. The client must still exist when it fires; the test keeps it alive through
         // its wait.
         QTimer::singleShot(0, &window, [&client] { client.Tell(); });
     }},
    {"a timer posted from inside a call out",
     [](QWidget& window, ClientObject& client) {
         const uilib::CallOut call(window);
         // Only the posting happens inside the call out; the lambda runs later from the event
         // loop, after call has closed.
         QTimer::singleShot(0, &window, [&client] { client.Tell(); });
     }},
    {"a Qt signal of the control's window",
     [](QWidget& window, ClientObject& client) {
         const QMetaObject::Connection connection =
             QObject::connect(&window, &QObject::objectNameChanged, [&client] { client.Tell(); });
         // Appending a character makes the new name differ from the old one, so objectNameChanged
         // is emitted and the lambda runs at once.
         window.setObjectName(window.objectName() + "x");
         // Disconnecting stops the lambda, which refers to this client, from running on a later
         // rename of the window the test reuses.
         QObject::disconnect(connection);
     }},
    {"QMetaObject::invokeMethod",
     [](QWidget& window, ClientObject& client) {
         // A direct connection runs the lambda at once, on this thread.
         QMetaObject::invokeMethod(
             &window, [&client] { client.Tell(); }, Qt::DirectConnection);
     }},
};

const ClientCall kGuarded[] = {
    {"inside the window's call out",
     [](QWidget& window, ClientObject& client) {
         const uilib::CallOut call(window);
         client.Tell();
     }},
    {"a list walked inside one call out",
     [](QWidget& window, ClientObject& client) {
         // The list holds the same client twice, so this way tells it twice.
         const std::vector<ClientObject*> sinks{&client, &client};
         // The call out is opened after the list is built and stays open for the whole walk.
         const uilib::CallOut call(window);
         for (ClientObject* sink : sinks)
             sink->Tell();
     }},
    {"inside the runner",
     [](QWidget& window, ClientObject& client) {
         // Tell runs inside the function that RunModal is given.
         uilib::RunModal(&window, [&client] {
             client.Tell();
             return true;
         });
     }},
};

} // namespace

// The arrays have static storage, so the returned spans stay valid for the whole program.
std::span<const ClientCall> UnguardedClientCalls()
{
    return kUnguarded;
}

std::span<const ClientCall> GuardedClientCalls()
{
    return kGuarded;
}

} // namespace planted
