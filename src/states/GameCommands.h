#pragma once

// The play state's console commands: their ids, names and help texts, in the
// order the play state registers them on enter (under its command listener,
// so that leaving removes them all). CAppStateGame::OnCommand
// (AppStateGameCommands.cpp) tells them apart by id and hands them to
// RunGameStateCommand. Plain constant data;
// any thread may read it.

#include "foundation/Types.h"

namespace vost {

struct CDBCommandCall;
class CGameWorld;
class IGameServices;
class UIIngame;

enum EGameStateCommand : u32 {
  kCmdEditUI = 6,
  kCmdEditUIOn = 7,
  kCmdEditUIOff = 8,
  kCmdEditUISwitch = 9,
  kCmdInventory = 10,
  kCmdEquip = 11,
  kCmdWield = 12,
  kCmdGive = 13,
  kCmdAnim = 14,
  kCmdAnimPause = 15,
  kCmdAnimEvent = 16,
  kCmdSignal = 17,
  kCmdPlaySound = 18,
  kCmdStopSound = 19,
  kCmdPlayFX = 20,
  kCmdStopFX = 21,
  kCmdReloadParticles = 22,
  kCmdReloadLocalActor = 23,
  kCmdSetTimeOfDay = 24,
  kCmdSetLightning = 25,
  kCmdSetChannel = 26,
  kCmdSpawn = 27,
  kCmdUnspawn = 28,
  kCmdSmite = 29,
  kCmdFaction = 30,
  kCmdLoadoutSet = 31,
  kCmdUnlockReward = 32,
  kCmdReloadTimeOfDay = 33,
  kCmdMissionTimer = 34,
  kCmdCameraSet = 35
};

struct SGameStateCommand {
  u32 m_uId;
  const char* m_pszName;
  const char* m_pszHelp;
};

inline constexpr u32 kGameStateCommandCount = 30;

/// In registration order: the help listing shows them so.
inline constexpr SGameStateCommand kGameStateCommands[kGameStateCommandCount] = {
    {kCmdEditUI, "editui", "(Ingame) Editor UI command."},
    {kCmdEditUIOn, "editui_on", "(Ingame) Turn ON Editor UI."},
    {kCmdEditUIOff, "editui_off", "(Ingame) Turn OFF Editor UI."},
    {kCmdEditUISwitch, "editui_switch", "(Ingame) Switch Editor UI."},
    {kCmdInventory, "inv", "(Ingame) List inventory."},
    {kCmdEquip, "equip", "(Ingame) Equip item # from inventory."},
    {kCmdWield, "wield", "(Ingame) Wield weapon #."},
    {kCmdGive, "give", "(Ingame) Give item to player."},
    {kCmdAnim, "anim", "<object> <anim> [exclusive=true]"},
    {kCmdAnimPause, "anim_pause", "<object> <anim>"},
    {kCmdAnimEvent, "anim_event", "<event> <keyframe>"},
    {kCmdSignal, "signal", "<object> <params>"},
    {kCmdPlaySound, "playsnd", "<sample> <vol> <pitch>"},
    {kCmdStopSound, "stopsnd", "<sample>"},
    {kCmdPlayFX, "playfx", "<fx> <locator> [locator_is_scene_object=false]"},
    {kCmdStopFX, "stopfx", "<fx> <locator> [locator_is_scene_object=false]"},
    {kCmdReloadParticles, "reload_particles", "..."},
    {kCmdSetTimeOfDay, "set_timeofday", "..."},
    {kCmdSetLightning, "set_lightning", "..."},
    {kCmdSpawn, "spawn", "spawn <spawn_point_name>"},
    {kCmdUnspawn, "unspawn", "unspawn <spawn_point_name>"},
    {kCmdSmite, "smite", "smite <spawn_point_name>"},
    {kCmdFaction, "faction", "faction <src> <target> <bState> <bTwoWay>"},
    {kCmdReloadTimeOfDay, "rtod", "Reload time of day"},
    {kCmdReloadLocalActor, "rla", "Reload local_actor"},
    {kCmdSetChannel, "set_channel", "Set channel to float value."},
    {kCmdLoadoutSet, "lo_set",
     "lo_set <weapon0|weapon1|grenade0|grenade1|outfit|hat> [db-url=empty] [bool:temporary=false] "
     "[bool:overwrite=false] [equipnow=false]"},
    {kCmdUnlockReward, "unlock_reward", "unlock_reward <db-url>"},
    {kCmdMissionTimer, "mission_timer", "mission_timer <pause|resume|reset>"},
    {kCmdCameraSet, "camera_set", "camera_set <camera_name> <bool - adjust_for_aspect_ratio>"},
};

/// Runs one of these commands with `services` on the play world (null when
/// it failed to load) and the in-game screen (null: the screen's part is
/// skipped): what the play state's command handler does.
void RunGameStateCommand(IGameServices& services, const CDBCommandCall& call, CGameWorld* world, UIIngame* ingame);

}  // namespace vost
