#pragma once

// The desktop's two message buses as a program's start reaches them, and
// whether a socket is one of a bus's connections: the shell's start tells
// by this which bus SDL was waiting on (SocketCutoff.h).
//
// A bus address is libdbus's ("unix:path=/run/user/1000/bus;tcp:..."). A
// socket reaches it when its peer is the socket file of one of its
// "unix:path" entries (the same file, whatever the path it was reached
// by) or the name of one of its "unix:abstract" entries; other kinds of
// entry are not told apart.
//
// Plain functions; any thread.

#include "foundation/String.h"

namespace vost::Platform {

/// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user's
/// runtime folder's "bus", where libdbus looks next; empty when neither is
/// there.
String SessionBusAddress();
/// The system bus's address: DBUS_SYSTEM_BUS_ADDRESS, else libdbus's own.
String SystemBusAddress();

/// Whether the connected socket `fd` reaches the bus at `address`.
bool SocketReachesBus(int fd, const char* address);

}  // namespace vost::Platform
