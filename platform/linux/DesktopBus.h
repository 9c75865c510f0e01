#pragma once

// CDesktopBus: the platform's connection to the desktop's session bus
// through libdbus: the bus that DBUS_SESSION_BUS_ADDRESS names, and only
// that one. No bus is ever started: without the variable (or with an
// address that would launch one) there is no connection, and every
// question put to the bus then has its plain answer at once.
//
// Connecting is bounded: the bus must take the connection within
// kConnectTimeoutMs (a connect() to a bus whose queue of connections is
// full waits without end; CSocketCutoff interrupts it), and its
// authentication and its answer to the connection's Hello must come within
// kConnectTimeoutMs more (libdbus's own registration waits without end on a
// bus that accepted the connection and never speaks, a stopped daemon).
//
// libdbus has no main loop of its own, so the bus is read only when its
// owner asks: Poll reads what has arrived without waiting (the frame calls
// it), spending at most kPollBudgetUs on it, WaitForAnswers waits a bounded
// time (start-up). libdbus reads 2 KiB at a time, so Poll reads on while
// more is waiting and its budget lasts: one large message does not hold
// back every later one for hundreds of frames. Calls go out with
// the no-auto-start flag (NewCall), so a name that nobody owns is answered
// with an error instead of having the bus start a service for it. A call's
// answer reaches its handler from a later Poll; a call not answered within
// its time, or still waiting when the connection is lost, reaches it as a
// failure (a null reply). Signals that a match rule asked for go to the one
// signal handler, the loss of the connection too (libdbus's local
// "Disconnected" signal).
//
// Owns its private connection and a record for each call waiting for its
// answer. Closing (and destruction) forgets the waiting calls without
// calling their handlers. Main thread only.

#include "foundation/String.h"
#include "foundation/Types.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>

struct DBusConnection;
struct DBusMessage;

namespace vost {

/// Releases a libdbus message.
struct SBusMessageRelease {
  void operator()(DBusMessage* message) const;
};
using BusMessage = std::unique_ptr<DBusMessage, SBusMessageRelease>;

class CDesktopBus {
 public:
  /// How long a call may wait for its answer, by default.
  static constexpr i32 kCallTimeoutMs = 5000;
  /// How long Connect may wait for the bus to take the connection.
  static constexpr i32 kConnectTimeoutMs = 1000;
  /// How long one Poll may spend reading what the bus has waiting.
  static constexpr i32 kPollBudgetUs = 2000;

  /// Gets the reply of a call; null when the call failed (an error reply,
  /// no answer in time, or the connection lost).
  using ReplyHandler = std::function<void(DBusMessage* reply)>;
  using SignalHandler = std::function<void(DBusMessage* signal)>;

  CDesktopBus() = default;
  ~CDesktopBus() { Close(); }
  CDesktopBus(const CDesktopBus&) = delete;
  CDesktopBus& operator=(const CDesktopBus&) = delete;

  /// Opens a connection of its own to the bus DBUS_SESSION_BUS_ADDRESS names
  /// and registers on it, waiting at most kConnectTimeoutMs for the bus to
  /// take the connection and as long for its answer. Made only where no
  /// other thread opens sockets meanwhile (the start): a connection the bus
  /// has not taken in time is cut with every socket opened since.
  /// False, with `error` saying why, when the variable is not set, names an
  /// address that would launch a bus, or the bus cannot be reached or does
  /// not answer in time.
  bool Connect(String& error);
  /// Closes the connection; the waiting calls are forgotten.
  void Close();
  bool IsConnected() const { return m_pConnection != nullptr; }

  /// A method call that starts no service; null when out of memory.
  static BusMessage NewCall(const char* destination, const char* path, const char* interface, const char* method);
  /// The standard properties interface's Get of `property` of `interface`.
  static BusMessage NewGetProperty(const char* destination, const char* path, const char* interface,
                                   const char* property);
  /// Reads the value of a Get's reply: a variant holding a value of the
  /// basic libdbus type `type` (DBUS_TYPE_BOOLEAN: a dbus_bool_t;
  /// DBUS_TYPE_STRING: a const char*, valid while the reply lives). False
  /// when the reply holds anything else.
  static bool ReadVariantReply(DBusMessage* reply, int type, void* value);

  /// Sends `call` and waits at most `timeoutMs` for its reply: the reply,
  /// or null with `error` saying why. Other messages that arrive meanwhile
  /// stay for the next Poll.
  BusMessage CallAndWait(DBusMessage* call, i32 timeoutMs, String& error);
  /// Sends `call`; `handler` gets its answer from a later Poll, or its
  /// failure after `timeoutMs`. `owner` names who the handler belongs to
  /// (Forget). False, and the handler is never called, when it cannot be
  /// sent.
  bool CallLater(DBusMessage* call, const void* owner, ReplyHandler handler, i32 timeoutMs = kCallTimeoutMs);
  /// Drops the waiting calls of `owner` without calling their handlers.
  void Forget(const void* owner);
  u32 GetWaitingCount() const { return static_cast<u32>(m_Waiting.size()); }

  /// Asks the bus for the signals the match rule `rule` names; they reach
  /// the signal handler. Does not wait for the bus's answer.
  bool AddMatch(const char* rule);
  /// The one signal handler; null for none.
  void SetSignalHandler(SignalHandler handler) { m_SignalHandler = std::move(handler); }

  /// Hands what has arrived to the handlers, without waiting and reading
  /// for at most kPollBudgetUs, and fails the calls whose time is up.
  void Poll();
  /// Polls until no call waits or `timeoutMs` has passed.
  void WaitForAnswers(i32 timeoutMs);

 private:
  using Clock = std::chrono::steady_clock;

  struct SWaiting {
    const void* m_pOwner;
    Clock::time_point m_Deadline;
    ReplyHandler m_Handler;
  };

  friend struct SBusFilter;

  /// A reply to a waiting call goes to its handler, a signal to the signal
  /// handler; true when the message was taken.
  bool OnMessage(DBusMessage* message);
  /// Reads what arrives within `waitMs` (0: what is there) and hands it to
  /// the handlers; fails the calls whose time is up.
  void Pump(i32 waitMs);
  /// Reads and hands on what the socket holds, within kPollBudgetUs.
  void ReadWaiting();
  /// Whether the connection's socket has bytes to read.
  bool HasInput() const;
  /// Hands every message read so far to the handlers.
  void Dispatch();
  void FailExpiredCalls();
  /// After the connection was lost: fails every waiting call and lets it go.
  void DropLostConnection();

  DBusConnection* m_pConnection = nullptr;
  std::map<u32, SWaiting> m_Waiting;
  SignalHandler m_SignalHandler;
};

}  // namespace vost
