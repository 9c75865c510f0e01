/*
 * Maps zero and the failure codes to constant strings, which the manager uses to put its last
 * recorded status into words.
 */
#include "net/NetEvents.h"

namespace vost {

const char* GetNetStatusName(i32 code) {
  switch (code) {
    case NET_OK:
      return "OK";
    case NET_CONNECT_FAIL:
      return "NET_CONNECT_FAIL";
    case NET_DISCONNECT:
      return "NET_DISCONNECT";
    case LOBBY_CONNECT_FAIL:
      return "LOBBY_CONNECT_FAIL";
    case LOBBY_CONNECT_FAIL_FULL:
      return "LOBBY_CONNECT_FAIL_FULL";
    case LOBBY_CONNECT_FAIL_NAMETAKEN:
      return "LOBBY_CONNECT_FAIL_NAMETAKEN";
    case LOBBY_DISCONNECT:
      return "LOBBY_DISCONNECT";
    case ROOM_JOIN_FAIL:
      return "ROOM_JOIN_FAIL";
    case ROOM_JOIN_FAIL_FULL:
      return "ROOM_JOIN_FAIL_FULL";
    case ROOM_DISCONNECT:
      return "ROOM_DISCONNECT";
    case ROOM_DISCONNECT_CLOSED:
      return "ROOM_DISCONNECT_CLOSED";
    case ROOM_DISCONNECT_KICKED:
      return "ROOM_DISCONNECT_KICKED";
    case ROOM_CREATE_FAIL:
      return "ROOM_CREATE_FAIL";
    case ROOM_CREATE_FAIL_NAMETAKEN:
      return "ROOM_CREATE_FAIL_NAMETAKEN";
    // Progress codes land here too, so NET_CONNECT (0x1) reads "Unknown"; the manager stores 0 for
    // codes that are not negative, so its own text reads "OK" after progress.
    default:
      return "Unknown";
  }
}

}  // namespace vost
