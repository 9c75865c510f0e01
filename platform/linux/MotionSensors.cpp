#include "platform/linux/MotionSensors.h"

#include "platform/linux/MotionManagerSDL.h"

#include <new>

namespace vost {

namespace {

CMotionSensors* g_pShared = nullptr;

/// What stands in when no manager could be made: no sensors.
class CNoMotionManager : public IMotionManager {
 public:
  bool IsAvailable(EMotionUnit) override { return false; }
  void SetUpdateInterval(EMotionUnit, double) override {}
  void StartUpdates(EMotionUnit) override {}
  void StopUpdates(EMotionUnit) override {}
  bool IsActive(EMotionUnit) override { return false; }
  std::optional<SMotionData> GetData(EMotionUnit) override { return std::nullopt; }
};

}  // namespace

CMotionSensors& CMotionSensors::sharedInstance() {
  // Its manager's destructor calls no SDL function, so the owner may go
  // with the process's other statics, after SDL has quit.
  static CMotionSensors shared;
  g_pShared = &shared;
  return shared;
}

CMotionSensors* CMotionSensors::sharedInstanceOrNil() { return g_pShared; }

IMotionManager& CMotionSensors::motionManager() {
  if (!_motionManager) _motionManager.reset(new (std::nothrow) CMotionManagerSDL());
  if (!_motionManager) {
    static CNoMotionManager none;
    return none;
  }
  return *_motionManager;
}

void CMotionSensors::setMotionManager(std::unique_ptr<IMotionManager> manager) { _motionManager = std::move(manager); }

void CMotionSensors::setupAccelerometerWithFrequence(double frequency, bool start) {
  Setup(kMotionAccelerometer, frequency, start);
}

void CMotionSensors::setupGyroWithFrequence(double frequency, bool start) { Setup(kMotionGyroscope, frequency, start); }

void CMotionSensors::Setup(EMotionUnit unit, double frequency, bool start) {
  IMotionManager& manager = motionManager();
  if (frequency > 0.0 && manager.IsAvailable(unit)) {
    _activeUnits |= unit;
    manager.SetUpdateInterval(unit, 1.0 / frequency);
    if (start) manager.StartUpdates(unit);
    return;
  }
  const bool wanted = (_activeUnits & unit) != 0;
  _activeUnits &= ~u64{unit};
  // Started updates may have nothing to read yet (the desktop's wait for a
  // controller with the sensor), so the manager does not call them active;
  // they stop all the same, or a controller that joined later would be read.
  if (wanted || manager.IsActive(unit)) manager.StopUpdates(unit);
}

void CMotionSensors::pause(bool paused) {
  IMotionManager& manager = motionManager();
  for (const EMotionUnit unit : {kMotionAccelerometer, kMotionGyroscope}) {
    if ((_activeUnits & unit) == 0) continue;
    if (paused) {
      manager.StopUpdates(unit);
    } else {
      manager.StartUpdates(unit);
    }
  }
}

std::optional<SMotionData> CMotionSensors::Pull(EMotionUnit unit) {
  IMotionManager& manager = motionManager();
  if (!manager.IsActive(unit)) return std::nullopt;
  return manager.GetData(unit);
}

}  // namespace vost
