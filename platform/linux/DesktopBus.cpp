/*
 * Keeps one private libdbus connection to the session bus and turns its traffic into callbacks.
 * Connect opens and registers the connection within time limits, then installs a filter that leads
 * each dispatched message to OnMessage. CallLater files a handler under the call's serial in
 * m_Waiting; a later Pump delivers the answer, or null when the call fails, expires or loses its
 * bus. Handlers run inside Pump and may call back into the object, even close it, so entries leave
 * the map before their handler runs and m_pConnection is tested again after each dispatch.
 */
#include "platform/linux/DesktopBus.h"

#include "platform/linux/PlatformSystem.h"
#include "platform/linux/SocketCutoff.h"

#include <dbus/dbus.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vost {

namespace {

/// The standard properties interface.
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

/// Whether one of the entries of `address` would have libdbus launch a bus
/// rather than reach one ("autolaunch:"); an address it cannot read counts
/// as one (`error` says why).
bool WouldLaunchABus(const char* address, String& error) {
  // Filled, and to be freed, only when parsing succeeds.
  DBusAddressEntry** entries = nullptr;
  int count = 0;
  DBusError parseError;
  dbus_error_init(&parseError);
  if (!dbus_parse_address(address, &entries, &count, &parseError)) {
    error.Format("the session bus address cannot be read (%s)", parseError.message ? parseError.message : "");
    dbus_error_free(&parseError);
    return true;
  }
  bool launches = false;
  for (int i = 0; i < count; ++i) {
    const char* method = dbus_address_entry_get_method(entries[i]);
    // One such entry is enough, wherever it stands, because libdbus tries the entries in turn:
    // "unix:path=/x;autolaunch:" would launch a bus once /x fails.
    if (method && std::strcmp(method, "autolaunch") == 0) launches = true;
  }
  dbus_address_entries_free(entries);
  if (launches) error = "the session bus address would launch a bus";
  return launches;
}

/// The longest single wait while connecting: a signal that restarts
/// libdbus's wait adds at most this to the bound.
constexpr i32 kConnectSliceMs = 50;

/// Registers `connection` on its bus (the bus's Hello, whose answer is the
/// connection's unique name), waiting at most kConnectTimeoutMs for the
/// authentication and the answer; false with `error` saying why.
bool Register(DBusConnection* connection, String& error) {
  using Clock = std::chrono::steady_clock;
  const BusMessage hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
  // libdbus reports success but leaves this null when the connection is already closed, hence the
  // separate test below.
  DBusPendingCall* pending = nullptr;
  if (!hello || !dbus_connection_send_with_reply(connection, hello.get(), &pending, CDesktopBus::kConnectTimeoutMs)) {
    error = "out of memory";
    return false;
  }
  if (!pending) {
    error = "the session bus closed the connection";
    return false;
  }
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(CDesktopBus::kConnectTimeoutMs);
  bool open = true;
  while (open && !dbus_pending_call_get_completed(pending)) {
    // Rounded up, so that 0.4 ms left still waits 1 ms instead of ending early. With 120 ms left
    // and no traffic the slices are 50, 50 and 20.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    open = dbus_connection_read_write_dispatch(connection, static_cast<int>(std::min<i64>(left, kConnectSliceMs)));
  }
  BusMessage reply;
  // Asked again rather than inferred from how the loop ended: the answer may have come with the
  // last slice, or just before the connection closed.
  if (dbus_pending_call_get_completed(pending)) {
    reply.reset(dbus_pending_call_steal_reply(pending));
  } else {
    dbus_pending_call_cancel(pending);
  }
  dbus_pending_call_unref(pending);
  if (!reply) {
    if (open) {
      error.Format("the session bus did not answer within %d ms", CDesktopBus::kConnectTimeoutMs);
    } else {
      error = "the session bus closed the connection";
    }
    return false;
  }
  if (dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_ERROR) {
    const char* why = dbus_message_get_error_name(reply.get());
    error.Format("the session bus refused the connection (%s)", why ? why : "");
    return false;
  }
  // Points into the reply, so it is good only while `reply` holds the message.
  const char* name = nullptr;
  // Registering by hand skips dbus_bus_register, which would have stored the unique name, so it is
  // stored here.
  if (!dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) ||
      !dbus_bus_set_unique_name(connection, name)) {
    error = "the session bus gave the connection no name";
    return false;
  }
  return true;
}

// A private connection must be closed before its last reference goes; libdbus treats dropping an
// open one as a program error.
void CloseConnection(DBusConnection* connection) {
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
}

}  // namespace

// Bridges libdbus's C callback to the object. `data` is the `this` given to Connect's add_filter,
// so the object must stay at its address while connected, and removal must name the same function
// and pointer.
struct SBusFilter {
  static DBusHandlerResult Run(DBusConnection*, DBusMessage* message, void* data) {
    return static_cast<CDesktopBus*>(data)->OnMessage(message) ? DBUS_HANDLER_RESULT_HANDLED
                                                               : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
};

// Gives up one reference only; a message queued for sending lives on through libdbus's own.
void SBusMessageRelease::operator()(DBusMessage* message) const {
  if (message) dbus_message_unref(message);
}

bool CDesktopBus::Connect(String& error) {
  // A second Connect starts afresh: the old connection goes, and calls still waiting on it are
  // dropped without their handlers being run.
  Close();
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !address[0]) {
    error = "DBUS_SESSION_BUS_ADDRESS is not set";
    return false;
  }
  if (WouldLaunchABus(address, error)) return false;
  DBusError busError;
  dbus_error_init(&busError);
  // connect() waits with no time limit on a bus whose queue of new
  // connections is full.
  Platform::CSocketCutoff cutoff(kConnectTimeoutMs);
  // Private, because a shared connection belongs to libdbus and may not be closed by its users.
  DBusConnection* connection = dbus_connection_open_private(address, &busError);
  // A nonzero result counts as failure even when a connection came back; that connection is then
  // closed below.
  const bool cut = cutoff.Disarm() != 0;
  if (!connection || cut) {
    if (cut) {
      error.Format("the session bus did not take the connection within %d ms", kConnectTimeoutMs);
    } else {
      error.Format("the session bus cannot be reached (%s)", busError.message ? busError.message : "");
    }
    dbus_error_free(&busError);
    if (connection) CloseConnection(connection);
    return false;
  }
  // A lost bus is a result to handle, never the end of the game.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  // Done before the filter is added, so OnMessage does not see the answer to Hello.
  if (!Register(connection, error)) {
    CloseConnection(connection);
    return false;
  }
  if (!dbus_connection_add_filter(connection, &SBusFilter::Run, this, nullptr)) {
    CloseConnection(connection);
    error = "out of memory";
    return false;
  }
  // Set last, so every failure above leaves the object unconnected.
  m_pConnection = connection;
  return true;
}

void CDesktopBus::Close() {
  // Handlers are discarded, not called with null as they are when the bus is lost.
  m_Waiting.clear();
  if (!m_pConnection) return;
  dbus_connection_remove_filter(m_pConnection, &SBusFilter::Run, this);
  CloseConnection(m_pConnection);
  m_pConnection = nullptr;
}

BusMessage CDesktopBus::NewCall(const char* destination, const char* path, const char* interface, const char* method) {
  BusMessage call(dbus_message_new_method_call(destination, path, interface, method));
  // The bus then answers with an error when nobody owns the name, instead of starting the service.
  if (call) dbus_message_set_auto_start(call.get(), FALSE);
  return call;
}

BusMessage CDesktopBus::NewGetProperty(const char* destination, const char* path, const char* interface,
                                       const char* property) {
  BusMessage call = NewCall(destination, path, kPropertiesInterface, "Get");
  // Get takes the interface and the property name as two strings. A half-filled message is
  // dropped, and the null result is reported as a failure by CallAndWait and CallLater.
  if (call && !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                        DBUS_TYPE_INVALID)) {
    call.reset();
  }
  return call;
}

bool CDesktopBus::ReadVariantReply(DBusMessage* reply, int type, void* value) {
  DBusMessageIter arguments;
  if (!reply || !dbus_message_iter_init(reply, &arguments) ||
      dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_VARIANT) {
    return false;
  }
  DBusMessageIter variant;
  dbus_message_iter_recurse(&arguments, &variant);
  // The type must match exactly: an int32 is not read from a uint32, and `value` stays untouched.
  // An error reply fails earlier, as it carries no variant. A string read here points into `reply`
  // and lasts no longer than it.
  if (dbus_message_iter_get_arg_type(&variant) != type) return false;
  dbus_message_iter_get_basic(&variant, value);
  return true;
}

BusMessage CDesktopBus::CallAndWait(DBusMessage* call, i32 timeoutMs, String& error) {
  if (!m_pConnection || !call) {
    error = m_pConnection ? "out of memory" : "no session bus";
    return nullptr;
  }
  DBusError callError;
  dbus_error_init(&callError);
  // An error reply also comes back as null, with its text in callError. Other messages arriving
  // meanwhile stay queued, so no handler runs inside this wait.
  BusMessage reply(dbus_connection_send_with_reply_and_block(m_pConnection, call, timeoutMs, &callError));
  if (!reply) {
    error = callError.message ? callError.message : "no answer";
    dbus_error_free(&callError);
  }
  return reply;
}

bool CDesktopBus::CallLater(DBusMessage* call, const void* owner, ReplyHandler handler, i32 timeoutMs) {
  dbus_uint32_t serial = 0;
  // On false the handler is not kept and will never be called.
  if (!m_pConnection || !call || !dbus_connection_send(m_pConnection, call, &serial)) return false;
  // Filing the entry after the send loses no answer, because answers are matched only during a
  // dispatch. The deadline is kept here; libdbus knows nothing of it.
  m_Waiting[serial] = SWaiting{owner, Clock::now() + std::chrono::milliseconds(timeoutMs), std::move(handler)};
  return true;
}

void CDesktopBus::Forget(const void* owner) {
  // The owner is only compared, never followed. An answer that comes later finds no entry and is
  // ignored.
  std::erase_if(m_Waiting, [owner](const auto& entry) { return entry.second.m_pOwner == owner; });
}

bool CDesktopBus::AddMatch(const char* rule) {
  if (!m_pConnection) return false;
  // Without an error record libdbus sends the request and does not wait.
  dbus_bus_add_match(m_pConnection, rule, nullptr);
  // True says only that there was a connection to ask on; a rule the bus refuses goes unreported.
  return true;
}

bool CDesktopBus::OnMessage(DBusMessage* message) {
  const int type = dbus_message_get_type(message);
  if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
    const auto found = m_Waiting.find(dbus_message_get_reply_serial(message));
    if (found == m_Waiting.end()) return false;
    // Taken out and erased before the call, since the handler may add or forget calls and so
    // change the map under the iterator.
    const ReplyHandler handler = std::move(found->second.m_Handler);
    m_Waiting.erase(found);
    if (handler) handler(type == DBUS_MESSAGE_TYPE_METHOD_RETURN ? message : nullptr);
    return true;
  }
  if (type == DBUS_MESSAGE_TYPE_SIGNAL && m_SignalHandler) {
    // A copy: the handler may replace itself.
    const SignalHandler handler = m_SignalHandler;
    handler(message);
  }
  // Signals count as unhandled even after the handler saw them, so libdbus goes on with its own
  // processing.
  return false;
}

void CDesktopBus::Dispatch() {
  // Each round delivers one message. The pointer is tested every time because a handler may have
  // called Close.
  while (m_pConnection && dbus_connection_dispatch(m_pConnection) == DBUS_DISPATCH_DATA_REMAINS) {
  }
}

void CDesktopBus::FailExpiredCalls() {
  const Clock::time_point now = Clock::now();
  // Serials are gathered first and looked up again below, as a handler may change the map. If
  // calls 7 and 9 expire and the handler of 7 forgets the owner of 9, the lookup of 9 fails and it
  // is skipped.
  std::vector<u32> expired;
  for (const auto& [serial, waiting] : m_Waiting) {
    if (waiting.m_Deadline <= now) expired.push_back(serial);
  }
  for (const u32 serial : expired) {
    const auto found = m_Waiting.find(serial);
    if (found == m_Waiting.end()) continue;
    const ReplyHandler handler = std::move(found->second.m_Handler);
    m_Waiting.erase(found);
    if (handler) handler(nullptr);
  }
}

void CDesktopBus::DropLostConnection() {
  Platform::Log("desktop bus: the session bus went away");
  dbus_connection_remove_filter(m_pConnection, &SBusFilter::Run, this);
  CloseConnection(m_pConnection);
  // Cleared before the handlers run, so a handler that tries another call gets false instead of
  // using the dead connection.
  m_pConnection = nullptr;
  std::map<u32, SWaiting> lost;
  // The swap leaves m_Waiting empty, so calls that a handler files after reconnecting are not
  // failed by this loop.
  lost.swap(m_Waiting);
  for (auto& [serial, waiting] : lost) {
    if (waiting.m_Handler) waiting.m_Handler(nullptr);
  }
}

bool CDesktopBus::HasInput() const {
  int socket = -1;
  if (!m_pConnection || !dbus_connection_get_socket(m_pConnection, &socket) || socket < 0) return false;
  // A zero timeout makes this a pure test that never blocks.
  pollfd ready{socket, POLLIN, 0};
  return poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
}

void CDesktopBus::ReadWaiting() {
  // Needs a connection on entry, which Pump checks. One round runs whatever the budget; after that
  // a busy bus cannot hold the caller beyond it, except by the length of the round under way.
  const Clock::time_point end = Clock::now() + std::chrono::microseconds(kPollBudgetUs);
  bool open = true;
  do {
    // Also writes out calls still queued for sending.
    open = dbus_connection_read_write(m_pConnection, 0);
    Dispatch();
  } while (open && m_pConnection && HasInput() && Clock::now() < end);
}

void CDesktopBus::Pump(i32 waitMs) {
  if (!m_pConnection) return;
  // First what arrived while a call was waited for.
  Dispatch();
  if (m_pConnection && waitMs > 0) dbus_connection_read_write(m_pConnection, waitMs);
  if (m_pConnection) ReadWaiting();
  // Comes after reading, so an answer that has already been read wins over a deadline that has
  // just passed.
  FailExpiredCalls();
  // Comes last, so messages received before the break are still delivered as answers.
  if (m_pConnection && !dbus_connection_get_is_connected(m_pConnection)) DropLostConnection();
}

void CDesktopBus::Poll() { Pump(0); }

void CDesktopBus::WaitForAnswers(i32 timeoutMs) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  Pump(0);
  while (m_pConnection && !m_Waiting.empty()) {
    // Rounded down, so less than a millisecond left ends the wait. Calls a handler adds are waited
    // for too, but within the same end time; those unanswered stay in m_Waiting for later polls.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    Pump(static_cast<i32>(left));
  }
}

}  // namespace vost
