/*
 * Fills a settings record with defaults taken from the environment, the system and fixed
 * constants, and resolves the paths that an empty setting leaves open. The export folder and
 * bindings file are worked out when asked for, so they follow a user folder changed after
 * FromEnvironment.
 */
#include "platform/linux/LinuxSettings.h"

#include "platform/linux/PlatformSystem.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vost {

namespace {

// Tries HOME, then the password database entry of the real user, and falls back to the current
// directory, so the result is not empty.
String HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0]) return String(home);
  const passwd* entry = getpwuid(getuid());
  if (entry && entry->pw_dir && entry->pw_dir[0]) return String(entry->pw_dir);
  return String(".");
}

String HostName() {
  // The buffer starts zeroed and the call is told one byte less, so the name stays terminated even
  // if it is cut short.
  char name[256] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) return String();
  return String(name);
}

}  // namespace

String SLinuxSettings::DefaultUserFolder() {
  String folder;
  // The base directory specification ignores a relative XDG_DATA_HOME.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // With XDG_DATA_HOME "/data" the result is "/data/vost"; with "data" or nothing, and HOME
  // "/home/user", it is "/home/user/.local/share/vost".
  if (xdg && xdg[0] == '/') {
    folder = xdg;
  } else {
    folder = HomeFolder();
    folder.Append("/.local/share");
  }
  folder.AppendChar('/');
  folder.Append(kUserFolderName);
  return folder;
}

String SLinuxSettings::GetExportFolder() const {
  return m_sExportFolder.IsEmpty() ? m_sUserFolder + "/" + kExportFolderName : m_sExportFolder;
}

String SLinuxSettings::GetBindingsFile() const {
  return m_sBindingsFile.IsEmpty() ? m_sUserFolder + "/" + kBindingsFileName : m_sBindingsFile;
}

SLinuxSettings SLinuxSettings::FromEnvironment() {
  SLinuxSettings settings;
  settings.m_sDataFolder = kDefaultDataFolder;
  settings.m_sUserFolder = DefaultUserFolder();
  settings.m_sVideoDriver = kDefaultVideoDriver;
  settings.m_sDeviceModel = Platform::GetHardwareModel();
  if (settings.m_sDeviceModel.IsEmpty()) settings.m_sDeviceModel = kDefaultDeviceModel;
  settings.m_sDeviceName = HostName();
  settings.m_sClientVersion = kDefaultClientVersion;
  return settings;
}

}  // namespace vost
