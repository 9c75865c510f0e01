#pragma once

// The platform the save targets run on: client version 1.2.3, a device name
// and model, and the base's do-nothing services (its cloud storage allows
// everything and stores nothing). Made once, before any input is counted, and
// kept for the process: a platform is a process-wide object.

#include "platform/Platform.h"

namespace vost::fuzz {

/// The device identifier the save targets key their digests with.
inline constexpr const char* kDeviceKeyText = "6F1C2A4E-93B7-4D0A-8E52-0C7B1D9A3F64";

class CFuzzPlatform : public CPlatform {
 public:
  CFuzzPlatform() {
    GetProjectInfo().m_Version.Set(1, 2, 3, CVersion::kAbsent);
    SetInstance(this);
  }
  StringW GetDeviceName() override { return StringW(u"Pad"); }
  String GetMachineName() override { return String("fuzzbox"); }

  /// The platform, made on first use.
  static CFuzzPlatform& Get() {
    static CFuzzPlatform* platform = new CFuzzPlatform();
    return *platform;
  }
};

}  // namespace vost::fuzz
