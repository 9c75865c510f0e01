#pragma once

// CSaveRetry: a save that does not reach its slot (a full disk, a save
// folder that cannot be written) must not go unnoticed, nor stay unwritten
// once the cause is gone. The first failure of a run of them is told to the
// player once, on screen (the platform's alert), and the save is tried
// again every kRetrySeconds of running time until one reaches its slot; a
// later failure is told again. The save object names each failure in the
// log itself, and the first save that reaches its slot after one, whether
// this retry or an ordinary save.
//
// Not counted, owns nothing: the application keeps one beside its save
// object and updates it every tick. Main thread only.

#include "foundation/Types.h"

namespace vost {

class CAppSave;
class CPlatform;

class CSaveRetry {
 public:
  static constexpr float kRetrySeconds = 10.0f;
  static constexpr const char* kTitle = "The game cannot be saved";
  static constexpr const char* kMessage =
      "Your progress could not be written to the save folder: the disk may be full, or the folder may not be "
      "writable. The game tries again every 10 seconds and keeps everything until a save succeeds.";

  /// One tick of `step` seconds: tells of a pending save once, and tries it
  /// again once kRetrySeconds have passed since the last try.
  void Update(CAppSave& save, CPlatform* platform, float step);

  bool HasTold() const { return m_bTold; }

 private:
  float m_fWaited = 0.0f;
  bool m_bTold = false;
};

}  // namespace vost
