#pragma once

// An X server with no clients left resets itself (Xvfb as xvfb-run starts
// it does, as does any server started without -noreset), and a connection
// it takes in while it resets is closed again: XOpenDisplay fails, and SDL's
// video with it ("x11 not available"). A process that closes its window and
// opens another, on a server that has no other client, meets that reset
// each time SDL's video is quit and initialised again, and a process that
// starts as another one ends meets it too.
//
// HoldXServer keeps one connection of the process's own to the server of
// $DISPLAY open from SDL's first video start on, so the server never runs
// out of clients while the process lives. The connection is made only once
// the server has answered a request on it (a connection it took in before
// a reset is closed by that reset, so a few are tried). It is left to the
// process's end, like the display the GL contexts keep. SDLLibrary.cpp
// calls it before each start of SDL's video. Thread-safe.

namespace vost::Platform {

/// Holds a connection to the X server of $DISPLAY unless one is held
/// already (a new one when the server or $DISPLAY changed); false when
/// there is no $DISPLAY or no server answers there.
bool HoldXServer();

}  // namespace vost::Platform
