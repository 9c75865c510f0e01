// The motion owner over a scripted sensor layer (rates, pausing, units that
// are missing or set up stopped), the controller input device and the game
// platform driving the shared owner, and the desktop's layer over SDL's
// virtual controllers, which have no sensors.

#include "../foundation/ExternalTool.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/InputDeviceSDL.h"
#include "platform/linux/MotionManagerSDL.h"
#include "platform/linux/MotionSensors.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace vost;
using vost::test::ScratchDir;

namespace {

/// Sensors the test scripts: which are there, what they read; records what
/// the owner asks of them.
class CScriptedMotion : public IMotionManager {
 public:
  // Units are bits of a mask, the accelerometer 1 and the gyroscope 2. This answers from the mask
  // alone, so a unit can be available while m_bSensorThere is false.
  bool IsAvailable(EMotionUnit unit) override { return (m_uAvailable & unit) != 0; }
  void SetUpdateInterval(EMotionUnit unit, double seconds) override {
    char line[64];
    // Four decimals fix the text the tests compare: a rate of 60 gives 1/60 s, logged as "interval
    // 1 0.0167".
    std::snprintf(line, sizeof line, "interval %u %.4f", unsigned(unit), seconds);
    m_aCalls.emplace_back(line);
  }
  void StartUpdates(EMotionUnit unit) override {
    m_uRunning |= unit;
    m_aCalls.push_back("start " + std::to_string(unit));
  }
  void StopUpdates(EMotionUnit unit) override {
    // Widening to u64 before the complement keeps the upper half of the mask set, so just this
    // unit's bit is cleared.
    m_uRunning &= ~u64{unit};
    m_aCalls.push_back("stop " + std::to_string(unit));
  }
  /// Running and with a sensor to read: as on the desktop, started updates
  /// wait for a controller with the sensor.
  bool IsActive(EMotionUnit unit) override { return (m_uRunning & unit) != 0 && m_bSensorThere; }
  // Hands out the reading for either unit, running or not, so when a pull through the owner comes
  // back empty, the owner itself held it back.
  std::optional<SMotionData> GetData(EMotionUnit) override { return m_Reading; }

  // Empties the log as it returns it, so each expectation sees just the calls made since the
  // previous Take.
  std::vector<std::string> Take() { return std::exchange(m_aCalls, {}); }

  u64 m_uAvailable = kMotionAccelerometer | kMotionGyroscope;
  u64 m_uRunning = 0;
  bool m_bSensorThere = true;
  // Three different values that float holds exactly: a swapped axis shows up, and the float
  // comparisons need no tolerance.
  SMotionData m_Reading{0.5, -1.0, 0.25};
  std::vector<std::string> m_aCalls;
};

using MotionCalls = std::vector<std::string>;

/// An owner of the test's own over a scripted layer.
struct SMotion {
  SMotion() {
    // The raw pointer is taken before the move, because the layer belongs to the owner afterwards
    // and the test still has to script it.
    auto layer = std::make_unique<CScriptedMotion>();
    sensors = layer.get();
    owner.setMotionManager(std::move(layer));
  }
  CMotionSensors owner;
  // Not owned; usable as long as the owner keeps this layer.
  CScriptedMotion* sensors;
};

}  // namespace

TEST(MotionSensors, TheAccelerometerRunsAtItsRateAndPausingStopsItsReadings) {
  SMotion motion;
  motion.owner.setupAccelerometerWithFrequence(60.0, true);
  EXPECT_EQ(motion.sensors->Take(), (MotionCalls{"interval 1 0.0167", "start 1"}));
  EXPECT_EQ(motion.owner.GetActiveUnits(), u64{kMotionAccelerometer});
  EXPECT_TRUE(motion.owner.isAccelerometerActive());
  ASSERT_TRUE(motion.owner.pullAccelerometerData().has_value());
  EXPECT_EQ(motion.owner.pullAccelerometerData()->m_dY, -1.0);
  EXPECT_FALSE(motion.owner.pullGyroData().has_value()) << "the gyroscope was never set up";

  motion.owner.pause(true);
  EXPECT_EQ(motion.sensors->Take(), MotionCalls{"stop 1"});
  EXPECT_FALSE(motion.owner.pullAccelerometerData().has_value()) << "no reading while paused";
  motion.owner.pause(false);
  // Resuming sends the start alone: the interval set before the pause is not sent again.
  EXPECT_EQ(motion.sensors->Take(), MotionCalls{"start 1"}) << "exactly the units set up";
  EXPECT_EQ(motion.owner.GetActiveUnits(), u64{kMotionAccelerometer});
}

TEST(MotionSensors, ARateOfZeroStopsTheUnitAndResumingLeavesItStopped) {
  SMotion motion;
  motion.owner.setupAccelerometerWithFrequence(60.0, true);
  motion.owner.setupGyroWithFrequence(100.0, true);
  // Drops the four setup calls, so the next expectation holds nothing but the effect of the zero
  // rate.
  motion.sensors->Take();
  motion.owner.setupAccelerometerWithFrequence(0.0, true);
  // A rate of zero has no interval, so no "interval" line appears, and the stop wins even though
  // the start argument is true.
  EXPECT_EQ(motion.sensors->Take(), MotionCalls{"stop 1"});
  EXPECT_EQ(motion.owner.GetActiveUnits(), u64{kMotionGyroscope});
  motion.owner.pause(true);
  motion.owner.pause(false);
  EXPECT_EQ(motion.sensors->Take(), (MotionCalls{"stop 2", "start 2"}));
  EXPECT_FALSE(motion.owner.isAccelerometerActive());
}

TEST(MotionSensors, ARateOfZeroHoldsForAControllerThatJoinsLater) {
  SMotion motion;
  // The unit stays available, so setup goes through and the layer is started, but IsActive answers
  // false until a sensor is there.
  motion.sensors->m_bSensorThere = false;
  motion.owner.setupAccelerometerWithFrequence(60.0, true);
  EXPECT_EQ(motion.sensors->Take(), (MotionCalls{"interval 1 0.0167", "start 1"})) << "waiting for a controller";
  EXPECT_FALSE(motion.owner.isAccelerometerActive());
  motion.owner.setupAccelerometerWithFrequence(0.0, true);
  // The stop has to reach the layer although the unit was not active. Without it the running bit
  // would stay set, and the unit would come alive once a sensor appears.
  EXPECT_EQ(motion.sensors->Take(), MotionCalls{"stop 1"});
  EXPECT_EQ(motion.owner.GetActiveUnits(), 0u);

  motion.sensors->m_bSensorThere = true;  // a controller with an accelerometer joins
  EXPECT_FALSE(motion.owner.isAccelerometerActive());
  EXPECT_FALSE(motion.owner.pullAccelerometerData().has_value());
  motion.owner.pause(true);
  motion.owner.pause(false);
  EXPECT_FALSE(motion.owner.pullAccelerometerData().has_value()) << "a resume leaves it stopped";
}

TEST(MotionSensors, AMissingGyroscopeIsNeverSetUpAndHasNoReading) {
  SMotion motion;
  // Must come before the setup call, since the scripted layer offers both units by default.
  motion.sensors->m_uAvailable = kMotionAccelerometer;
  motion.owner.setupGyroWithFrequence(100.0, true);
  EXPECT_TRUE(motion.sensors->Take().empty()) << "nothing runs, so nothing stops";
  EXPECT_EQ(motion.owner.GetActiveUnits(), 0u);
  EXPECT_FALSE(motion.owner.isGyroActive());
  EXPECT_FALSE(motion.owner.pullGyroData().has_value());
}

TEST(MotionSensors, AUnitSetUpWithoutStartingRunsFromTheFirstResume) {
  SMotion motion;
  motion.owner.setupAccelerometerWithFrequence(30.0, false);
  EXPECT_EQ(motion.sensors->Take(), MotionCalls{"interval 1 0.0333"});
  EXPECT_EQ(motion.owner.GetActiveUnits(), u64{kMotionAccelerometer}) << "wanted, though stopped";
  EXPECT_FALSE(motion.owner.pullAccelerometerData().has_value());
  // No pause came before this; a resume starts the units that are wanted, whether or not they ran
  // earlier.
  motion.owner.pause(false);
  EXPECT_EQ(motion.sensors->Take(), MotionCalls{"start 1"});
  EXPECT_TRUE(motion.owner.pullAccelerometerData().has_value());
}

namespace {

/// The shared owner over a scripted layer for one test; the desktop's layer
/// comes back after it.
struct SSharedMotion {
  SSharedMotion() {
    auto layer = std::make_unique<CScriptedMotion>();
    sensors = layer.get();
    CMotionSensors::sharedInstance().setMotionManager(std::move(layer));
  }
  // The layer is swapped first, so the zero rate goes to the restored one. It also clears the
  // accelerometer from the shared owner's wanted units, which would otherwise carry over into
  // later tests. A test that sets up the gyroscope here has to clear that itself.
  ~SSharedMotion() {
    CMotionSensors& shared = CMotionSensors::sharedInstance();
    shared.setMotionManager(nullptr);
    shared.setupAccelerometerWithFrequence(0.0, false);
  }
  CScriptedMotion* sensors;
};

}  // namespace

TEST(MotionSensors, TheControllerDeviceStartsTheAccelerometerAndTheInactiveGameRestsIt) {
  SSharedMotion motion;
  // Built after the scripted layer is in place, because the constructor already sets up the shared
  // accelerometer; the calls would otherwise go to the desktop's layer.
  CInputDeviceSDL device(SDesktopBindings::Defaults());
  EXPECT_EQ(motion.sensors->Take(), (MotionCalls{"interval 1 0.0167", "start 1"})) << "60 Hz from the start";
  EXPECT_TRUE(device.IsAccelerometerActive());
  // Nines differ from the scripted reading and from zero, so an untouched output would be noticed.
  Vec3 acceleration{9.0f, 9.0f, 9.0f};
  ASSERT_TRUE(device.ReadAccelerometer(acceleration));
  EXPECT_EQ(acceleration.x, 0.5f);
  EXPECT_EQ(acceleration.y, -1.0f);
  EXPECT_EQ(acceleration.z, 0.25f);

  ScratchDir dir;
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  // Both folders are moved into the scratch directory, so the platform does not work on those
  // named by the environment.
  settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
  settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
  CGamePlatform platform(settings, nullptr);
  platform.SetActive(false);
  // The stop arrives at the layer the device started, which shows that platform and device drive
  // the same owner.
  EXPECT_EQ(motion.sensors->Take(), MotionCalls{"stop 1"});
  EXPECT_FALSE(device.ReadAccelerometer(acceleration));
  // A failed read writes zeros; the 0.5 of the earlier read must not linger as if the pad were
  // still tilted.
  EXPECT_EQ(acceleration.x, 0.0f);
  EXPECT_EQ(acceleration.y, 0.0f);
  platform.SetActive(true);
  EXPECT_EQ(motion.sensors->Take(), MotionCalls{"start 1"});
  EXPECT_TRUE(device.ReadAccelerometer(acceleration));
}

TEST(MotionManagerSDL, WithoutSDLsControllersThereIsNoSensor) {
  CMotionManagerSDL sensors;
  EXPECT_FALSE(sensors.IsAvailable(kMotionAccelerometer));
  // Starting with no controller around must be harmless: the unit is simply not active and has no
  // reading.
  sensors.StartUpdates(kMotionAccelerometer);
  EXPECT_FALSE(sensors.IsActive(kMotionAccelerometer));
  EXPECT_FALSE(sensors.GetData(kMotionAccelerometer).has_value());
}

TEST(MotionManagerSDL, ControllersWithoutSensorsGiveNoReadingAndNoLogLine) {
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  CMotionSensors::sharedInstance().setMotionManager(nullptr);
  testing::internal::CaptureStderr();
  {
    // The inner scope ends the device before the captured output is read and before SDL_Quit, so
    // anything its teardown logs counts too.
    CInputDeviceSDL device(SDesktopBindings::Defaults());
    EXPECT_EQ(CMotionSensors::sharedInstance().GetActiveUnits(), u64{kMotionAccelerometer})
        << "SDL's controllers run: a controller with a sensor may come";
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    // SDL checks the version field and refuses a description that leaves it at zero, so it is set
    // after the clearing.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 15;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Attaching queues events rather than calling the device. Draining the queue into HandleEvent
    // is what lets it open the pad.
    SDL_Event event;
    while (SDL_PollEvent(&event)) device.HandleEvent(event);
    ASSERT_EQ(device.GetControllerCount(), 1u) << "the pad is open, as the game would have it";

    Vec3 acceleration{1.0f, 1.0f, 1.0f};
    EXPECT_FALSE(device.IsAccelerometerActive());
    EXPECT_FALSE(device.ReadAccelerometer(acceleration));
    EXPECT_EQ(acceleration.x, 0.0f);
    EXPECT_EQ(acceleration.z, 0.0f);
    // The drain after this lets the device handle the removal while it still exists, inside the
    // captured stretch.
    SDL_JoystickDetachVirtual(index);
    while (SDL_PollEvent(&event)) device.HandleEvent(event);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The shared owner outlives this test, so the unit the device set up is cleared from it while
  // SDL is still running.
  CMotionSensors::sharedInstance().setupAccelerometerWithFrequence(0.0, false);
  SDL_Quit();
}
