#pragma once

// SLinuxSettings: what the Linux platform is told rather than finds out. The
// run command (or a test) starts from FromEnvironment and changes what it
// needs before the platform is built; the platform copies the record.
//
// A plain value; FromEnvironment reads the environment and the host name.

#include "files/SaveKey.h"
#include "foundation/String.h"

namespace vost {

struct SLinuxSettings {
  static constexpr const char* kDefaultDataFolder = "gamedata";
  /// The model when the system does not tell its hardware name.
  static constexpr const char* kDefaultDeviceModel = "x86_64";
  static constexpr const char* kDefaultClientVersion = "1.0.0";
  /// The user's data folder is this folder inside the system's per-user data
  /// folder.
  static constexpr const char* kUserFolderName = "vost";
  /// The export folder's name inside the user folder.
  static constexpr const char* kExportFolderName = "exports";
  static constexpr const char* kDefaultVideoDriver = "x11";
  static constexpr const char* kBindingsFileName = "bindings.txt";

  /// The game's read-only data (the archives); not created.
  String m_sDataFolder;
  /// The player's own data (saves, the device identifier); created when
  /// missing.
  String m_sUserFolder;
  /// The hardware model text: the platform classifies the device by it and
  /// the game stores it with its saves.
  String m_sDeviceModel;
  /// The device's user-visible name, UTF-8.
  String m_sDeviceName;
  /// The client version, as text ("1.2.3"); save files are named after it.
  String m_sClientVersion;
  /// Where the developer exports of the console ("dbdef", "charmap") are
  /// written (created when missing); never inside the data folder. Empty:
  /// "exports" inside the user folder.
  String m_sExportFolder;
  /// The window of the windowed shell, in pixels; 0 x 0 (the default) takes
  /// the display's size.
  u32 m_uiWindowWidth = 0;
  u32 m_uiWindowHeight = 0;
  /// SDL's video driver for the window ("x11"); the SDL_VIDEODRIVER
  /// environment variable, when set, wins.
  String m_sVideoDriver;
  /// The keyboard and controller bindings of desktop play
  /// (SDesktopBindings); a missing file leaves the defaults. Empty:
  /// "bindings.txt" inside the user folder.
  String m_sBindingsFile;
  /// The folder that stands in for the cloud container (created when
  /// missing); empty, the default: the platform has no cloud storage.
  String m_sCloudFolder;
  /// The desktop's answer to the cloud permission question, which it asks
  /// once: naming a cloud folder is already the player's choice.
  bool m_bCloudAllowed = true;
  /// The fixture that stands for the platform's game network
  /// (CGameNetworkFixture; data/linux/network_sample.txt is one); empty, the
  /// default: no game network, and the leaderboards are the service's base.
  String m_sGameNetworkFixture;
  /// The catalogue that stands for the platform's store (CStoreCatalogue;
  /// data/linux/store_catalogue.txt is one), for the local store and the
  /// local purchase device; empty, the default: the platform's default
  /// store, which offers nothing and takes no payments, and the idle
  /// purchase device.
  String m_sStoreCatalogue;
  /// Whether the local store and purchase device take payments: off by
  /// default, so no build grants credits for nothing.
  bool m_bStorePayments = false;
  /// Whether the desktop's session bus is asked (the screen reader, the
  /// user's media players). On by default; a scripted run turns it off, so
  /// that nothing of the desktop's reaches it.
  bool m_bDesktopBus = true;
  SSaveKeyConstants m_SaveKey;

  /// The defaults: the data folder "gamedata", the user folder
  /// "$XDG_DATA_HOME/vost" (an absolute XDG_DATA_HOME only) else
  /// "$HOME/.local/share/vost" (with the export folder and the bindings
  /// file inside it), the window at the display's size through SDL's "x11"
  /// driver, the model the machine's hardware name (uname;
  /// "x86_64" when it cannot tell), the host name, the client version
  /// "1.0.0", no cloud folder (allowed once named) and the default key
  /// constants.
  static SLinuxSettings FromEnvironment();
  /// The export folder, as the empty setting means it.
  String GetExportFolder() const;
  /// The bindings file, as the empty setting means it.
  String GetBindingsFile() const;
  /// The user folder the environment points at, as FromEnvironment picks it.
  static String DefaultUserFolder();
};

}  // namespace vost
