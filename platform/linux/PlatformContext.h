#pragma once

// CPlatformContext: the game platform's devices and services besides those
// the Linux platform already owns (the file devices, content registry,
// preferences, cloud folder, clock, audio device and music player), and the
// device facts found at start-up. What the desktop has no back end for is
// the online services' base (leaderboards, store, purchases), and both
// posters write their posts to the log; no getter
// ever answers null; a local game network (CLeaderboardsLocal), when
// the platform makes one, stands before the leaderboards' base, and a local
// store over a catalogue (CStoreDeviceLocal) before the store's, with a
// local purchase device over the same catalogue (CIAPDeviceLocal) before
// the purchase device's. It also keeps the eight key-repeat records
// through which the direction pad and the stick become repeating key events.
//
// Made with the game platform and destroyed after its application. Owns all
// its members (the local game network and store too, which the game
// platform deletes before its application); an input device set with SetInputDevice is not owned. Main
// thread only (the platform's deactivation runs there too).

#include "app/TelnetDeviceIOS.h"
#include "foundation/PlatformListener.h"
#include "foundation/Random.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "net/NetDevice.h"
#include "online/IAPDevice.h"
#include "online/Leaderboards.h"
#include "online/SocialSharing.h"
#include "online/StoreDevice.h"
#include "platform/DeviceTable.h"
#include "platform/InputDevice.h"
#include "platform/linux/IAPDeviceLocal.h"
#include "platform/linux/LeaderboardsLocal.h"
#include "platform/linux/LinuxSocialSharing.h"
#include "platform/linux/LinuxTweetSharing.h"
#include "platform/linux/StoreDeviceLocal.h"

namespace vost {

class CPlatformContext {
 public:
  static constexpr u32 kKeyRepeatCount = 8;

  /// The eight key-repeat records: stick left, right, up, down (codes 1, 2,
  /// 4, 8, following the stick), then the direction pad's four.
  CPlatformContext();
  ~CPlatformContext() {
    DeleteLocalLeaderboards();
    DeleteLocalStore();
  }
  CPlatformContext(const CPlatformContext&) = delete;
  CPlatformContext& operator=(const CPlatformContext&) = delete;

  CInputDevice* GetInputDevice() const { return m_pInputDevice; }
  /// Puts `device` (not owned) in place of the base input device; null puts
  /// the base one back.
  void SetInputDevice(CInputDevice* device) { m_pInputDevice = device ? device : &m_BaseInputDevice; }

  /// Key-repeat record `index`, in the order above.
  SKeyRepeat& GetKeyRepeat(u32 index) { return m_aKeyRepeats[index < kKeyRepeatCount ? index : 0]; }
  /// The record of the stick or the pad for direction key `code` (1, 2, 4 or
  /// 8); null for any other code.
  SKeyRepeat* FindKeyRepeat(u32 code, bool stick);

  CIAPDevice m_IAPDevice;
  /// The local purchase device over the store's catalogue; null when none
  /// was made.
  CIAPDeviceLocal* m_pLocalIAP = nullptr;
  /// The local purchase device when there is one, else the idle base.
  CIAPDevice* GetIAPDevice() { return m_pLocalIAP ? static_cast<CIAPDevice*>(m_pLocalIAP) : &m_IAPDevice; }
  IPlatformListener m_Listener;
  CTelnetDeviceIOS m_ConsoleDevice;
  /// The general poster: a post becomes a log line.
  CLinuxSocialSharing m_SocialSharing;
  /// The compose-sheet poster's stand-in: its results come with the frame.
  CLinuxTweetSharing m_TweetSharing;
  /// No name; nothing on this platform opens it.
  CNetDevice m_NetDevice{nullptr};
  CStoreDevice m_StoreDevice;
  /// The local store over a catalogue; null when none was made.
  CStoreDeviceLocal* m_pLocalStore = nullptr;
  /// The local store when there is one, else the base device, which takes
  /// no payments.
  CStoreDevice* GetStoreDevice() { return m_pLocalStore ? static_cast<CStoreDevice*>(m_pLocalStore) : &m_StoreDevice; }
  /// Deletes the local store and the local purchase device.
  void DeleteLocalStore() {
    delete m_pLocalStore;
    m_pLocalStore = nullptr;
    delete m_pLocalIAP;
    m_pLocalIAP = nullptr;
  }
  CLeaderboards m_Leaderboards;
  /// The local game network; null when none was made.
  CLeaderboardsLocal* m_pLocalLeaderboards = nullptr;
  /// The local game network when there is one, else the base service.
  CLeaderboards* GetLeaderboards() {
    return m_pLocalLeaderboards ? static_cast<CLeaderboards*>(m_pLocalLeaderboards) : &m_Leaderboards;
  }
  void DeleteLocalLeaderboards() {
    delete m_pLocalLeaderboards;
    m_pLocalLeaderboards = nullptr;
  }
  CRandomDrand48 m_Random;
  /// Cleared while the application is inactive: frames tick but do not draw.
  u8 m_uiDrawingEnabled = 1;
  u8 m_uiPlatformFlag = 0;
  u32 m_uiSizeClass = SDeviceInfo::kSizeClassUnset;
  /// Nothing sets it.
  u8 m_uiFeatureFlag = 0;
  /// The GL driver can hand out program binaries.
  u8 m_uiProgramBinary = 0;
  String m_sGpuVendor;
  String m_sGpuRenderer;

 private:
  CInputDevice m_BaseInputDevice;
  CInputDevice* m_pInputDevice = &m_BaseInputDevice;
  SKeyRepeat m_aKeyRepeats[kKeyRepeatCount];
};

}  // namespace vost
