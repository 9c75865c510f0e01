#pragma once

// The status and event codes a network device raises through
// INetDeviceListener::OnNetEvent, and the two the network manager raises
// itself for players joining and leaving.
//
// Errors are negative: the top bit marks an error, the low byte belongs to the
// network level, the second byte to the lobby level and the third byte to the
// room level.

#include "foundation/Types.h"

namespace vost {

inline constexpr i32 NET_OK = 0;

// Progress.
inline constexpr i32 NET_CONNECT = 0x1;
inline constexpr i32 NET_LOBBYLIST_UPDATE = 0xff;
inline constexpr i32 LOBBY_CONNECT = 0x100;
inline constexpr i32 LOBBY_ROOMLIST_UPDATE = 0xff00;
inline constexpr i32 ROOM_JOIN = 0x10000;
inline constexpr i32 ROOM_CREATE = 0x90000;
inline constexpr i32 ROOM_PLAYERLIST_UPDATE = 0xff0000;
inline constexpr i32 ROOM_PLAYER_JOINED = 0x210000;
inline constexpr i32 ROOM_PLAYER_LEFT = 0x220000;

// Failures and disconnections.
inline constexpr i32 NET_CONNECT_FAIL = static_cast<i32>(0x80000002u);
inline constexpr i32 NET_DISCONNECT = static_cast<i32>(0x80000003u);
inline constexpr i32 LOBBY_CONNECT_FAIL = static_cast<i32>(0x80000200u);
inline constexpr i32 LOBBY_CONNECT_FAIL_FULL = static_cast<i32>(0x80000300u);
inline constexpr i32 LOBBY_CONNECT_FAIL_NAMETAKEN = static_cast<i32>(0x80000400u);
inline constexpr i32 LOBBY_DISCONNECT = static_cast<i32>(0x80000500u);
inline constexpr i32 ROOM_JOIN_FAIL = static_cast<i32>(0x80020000u);
inline constexpr i32 ROOM_JOIN_FAIL_FULL = static_cast<i32>(0x80030000u);
inline constexpr i32 ROOM_DISCONNECT = static_cast<i32>(0x80040000u);
inline constexpr i32 ROOM_DISCONNECT_CLOSED = static_cast<i32>(0x80050000u);
inline constexpr i32 ROOM_DISCONNECT_KICKED = static_cast<i32>(0x80060000u);
inline constexpr i32 ROOM_CREATE_FAIL = static_cast<i32>(0x80070000u);
inline constexpr i32 ROOM_CREATE_FAIL_NAMETAKEN = static_cast<i32>(0x80080000u);

/// The name of a status code: "OK", the failure's name, or "Unknown" for
/// anything else (the progress codes included).
const char* GetNetStatusName(i32 code);

}  // namespace vost
