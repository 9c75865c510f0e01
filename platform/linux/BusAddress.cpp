#include "platform/linux/BusAddress.h"

#include <dbus/dbus.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vost::Platform {

namespace {

/// Where the system bus is when nothing says otherwise (libdbus's default).
constexpr const char* kSystemBusDefault = "unix:path=/var/run/dbus/system_bus_socket";

/// Whether the paths `a` and `b` name one socket file.
bool SameFile(const char* a, const char* b) {
  if (std::strcmp(a, b) == 0) return true;
  struct stat first {};
  struct stat second {};
  return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

/// Whether the unix entry `entry` names the socket `name` (a path, or an
/// abstract name when `abstract`).
bool EntryNames(DBusAddressEntry* entry, const std::string& name, bool abstract) {
  const char* method = dbus_address_entry_get_method(entry);
  if (!method || std::strcmp(method, "unix") != 0) return false;
  if (abstract) {
    const char* wanted = dbus_address_entry_get_value(entry, "abstract");
    return wanted && name == wanted;
  }
  const char* wanted = dbus_address_entry_get_value(entry, "path");
  return wanted && SameFile(wanted, name.c_str());
}

}  // namespace

String SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return String(address);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return String();
  return String((std::string("unix:path=") + runtime + "/bus").c_str());
}

String SystemBusAddress() {
  const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  return String(address && *address ? address : kSystemBusDefault);
}

bool SocketReachesBus(int fd, const char* address) {
  sockaddr_un peer{};
  socklen_t length = sizeof(peer);
  if (!address || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX) {
    return false;
  }
  const size_t bytes = length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
  // An unnamed peer (a socket pair) reaches no bus.
  if (bytes == 0) return false;
  const bool abstract = peer.sun_path[0] == '\0';
  const std::string name =
      abstract ? std::string(peer.sun_path + 1, bytes - 1) : std::string(peer.sun_path, strnlen(peer.sun_path, bytes));
  DBusAddressEntry** entries = nullptr;
  int count = 0;
  if (!dbus_parse_address(address, &entries, &count, nullptr)) return false;
  bool reaches = false;
  for (int i = 0; i < count && !reaches; ++i) reaches = EntryNames(entries[i], name, abstract);
  dbus_address_entries_free(entries);
  return reaches;
}

}  // namespace vost::Platform
