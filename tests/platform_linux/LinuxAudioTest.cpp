// The Linux audio services: the audio-session stand-in, the music player,
// and what the Linux platform hands out; the user's music and other audio
// come from media players on a session bus of the test's own. The OpenAL
// device's lost output reaches the session, from a loopback output that the
// test loses and from openal-soft's own file writer failing to write.

#include "../audio/AudioTestSupport.h"
#include "../foundation/ExternalTool.h"
#include "ScopedEnv.h"
#include "SessionBus.h"
#include "SilentBus.h"
#include "foundation/Event.h"
#include "platform/linux/LinuxAudioOutput.h"
#include "platform/linux/LinuxAudioSession.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/MusicPlayer.h"
#include "platform/linux/PlatformSystem.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

/// Records what the session and the music player ask of a device; every
/// sample loads with data except "missing.psn".
class CRecordingDevice : public CAudioDevice {
 public:
  // A sample that cannot be loaded is still returned as an object, but with no audio data in it.
  // That is how the player must recognise the failure.
  TSmartPtr<CSample> LoadSample(const String& name, const CSample&) override {
    ++loads;
    TSmartPtr<CSample> sample = new CSample();
    if (!(name == "missing.psn")) {
      sample->m_spAudioData = new CAudioData();
      sample->m_spAudioData->m_fDuration = 4.0f;
    }
    return sample;
  }
  CAudioVoiceBase* CreateVoice(CSample*) override { return new CAudioVoiceBase(); }
  void Play(CAudioVoiceBase*, bool restart) override { calls.push_back(restart ? "play restart" : "play"); }
  void Pause(CAudioVoiceBase*) override { calls.push_back("pause"); }
  void Stop(CAudioVoiceBase*) override { calls.push_back("stop"); }
  void SetLoop(CAudioVoiceBase*, bool loop) override { calls.push_back(loop ? "loop" : "no loop"); }
  // std::to_string writes six decimals, hence expected entries such as "volume 0.500000".
  void SetVolume(CAudioVoiceBase*, float volume) override { calls.push_back("volume " + std::to_string(volume)); }
  void Suspend() override { calls.push_back("suspend"); }
  void Resume() override { calls.push_back("resume"); }

  // Hands over the calls and leaves the list empty, so each check sees what happened since the one
  // before it.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
  }

  std::vector<std::string> calls;
  int loads = 0;
};

// The listener is bound to this object's address, so a sink must stay where it was built. It keeps
// the states in the order they were fired.
struct SStateSink {
  SStateSink() { listener.Bind(this, &SStateSink::OnState); }
  void OnState(const Event_MusicState& event, CContext*) { states.push_back(event.m_iState); }
  TEventListener<Event_MusicState> listener;
  std::vector<int> states;
};

using Calls = std::vector<std::string>;

// These tests run on SessionBusTest's own bus, so that players on the tester's desktop cannot
// change the outcome.
class MusicPlayerOnTheBus : public SessionBusTest {};
class LinuxPlatformOnTheBus : public SessionBusTest {};

}  // namespace

// Counts above 128 go up to the next power of two, with 4096 as the ceiling: 129 gives 256 and 662
// gives 1024, while 4410 and 9000 both give 4096. Smaller counts, 88 and 0 among them, come back
// unchanged.
TEST(LinuxAudioSession, BufferFramesRoundToAPowerOfTwo) {
  struct SCase {
    u32 frames;
    u32 rounded;
  };
  for (const SCase& c : {SCase{512, 512}, SCase{662, 1024}, SCase{4410, 4096}, SCase{88, 88}, SCase{0, 0},
                         SCase{300, 512}, SCase{129, 256}, SCase{2049, 4096}, SCase{9000, 4096}, SCase{128, 128}}) {
    EXPECT_EQ(CLinuxAudioSession::RoundBufferFrames(c.frames), c.rounded) << c.frames;
  }
}

TEST(LinuxAudioSession, StartingPublishesTheGrantedRateAndFrames) {
  // The wishes go in through the same global values that the session later overwrites with what it
  // grants: 44100 becomes 22050, and 333 frames become 512.
  AudioSession_SetSampleRate(44100);
  AudioSession_SetBufferFrames(333);
  CLinuxAudioSession session;
  session.StartSession();
  EXPECT_TRUE(session.IsActive());
  EXPECT_EQ(AudioSession_GetSampleRate(), 22050u);
  EXPECT_EQ(AudioSession_GetBufferFrames(), 512u);
  session.EndSession();
  EXPECT_FALSE(session.IsActive());
  // The wish is put back to 333 first; otherwise the 512 left from the start would pass for the
  // reset's work.
  AudioSession_SetBufferFrames(333);
  session.HandleMediaServiceReset();
  EXPECT_EQ(AudioSession_GetBufferFrames(), 512u);
}

TEST(LinuxAudioSession, TheSystemIsAskedAboutOtherAudioEverySixtiethCall) {
  CLinuxAudioSession session;
  bool other = false;
  session.SetOtherAudioQuery([&] { return other; });
  session.StartSession();
  // The query changes only after StartSession has taken its answer. The next 59 calls repeat the
  // old answer, and the 60th asks again.
  other = true;
  for (int i = 1; i < 60; ++i) ASSERT_FALSE(session.IsOtherMusicPlaying()) << i;
  EXPECT_TRUE(session.IsOtherMusicPlaying());
  other = false;
  // The hint makes the very next call give the new answer, with no further sixty calls to wait
  // for.
  session.HandleSecondaryAudioHint();
  EXPECT_FALSE(session.IsOtherMusicPlaying());
}

TEST(LinuxAudioSession, AnInterruptionSuspendsTheDeviceAndItsEndResumesIt) {
  CRecordingDevice device;
  CLinuxAudioSession session;
  bool other = false;
  session.SetOtherAudioQuery([&] { return other; });
  session.SetAudioDevice(&device);
  session.StartSession();
  session.OnInterruption(CLinuxAudioSession::kInterruptionBegan);
  EXPECT_FALSE(session.IsActive());
  EXPECT_EQ(device.Take(), Calls{"suspend"});
  // Other audio starts during the interruption. The session's restart must ask about it, since the
  // first call afterwards already has to say true.
  other = true;
  session.OnInterruption(CLinuxAudioSession::kInterruptionEnded);
  EXPECT_TRUE(session.IsActive());
  EXPECT_TRUE(session.IsOtherMusicPlaying());
  EXPECT_EQ(device.Take(), Calls{"resume"});
  // A kind that is neither the beginning nor the end of an interruption leaves the device alone.
  session.OnInterruption(7);
  EXPECT_TRUE(device.Take().empty());
}

TEST(LinuxAudioSession, TheDevicesLostOutputIsTakenAwayAndItsReturnIsAResetThatResumes) {
  if (!COpenALLoopbackOutput::IsAvailable()) GTEST_SKIP() << "OpenAL has no loopback device";
  CMemoryFileSystem files;
  CSteppedClock clock;
  CScriptedLoopback output;
  CLinuxAudioSession session;
  bool other = false;
  session.SetOtherAudioQuery([&] { return other; });
  // The device is given pointers to the files, clock, session and output, so they are declared
  // before it and destroyed after it.
  COpenALDevice device(&files, &clock, &session, &output);
  session.SetAudioDevice(&device);
  device.Init();
  ASSERT_TRUE(device.IsOpen());

  // The first flag loses the output and the second keeps it from being opened again, so the device
  // is still suspended when it is checked.
  output.connected = false;
  output.available = false;
  device.Update();
  EXPECT_TRUE(device.IsSuspended());
  EXPECT_FALSE(session.IsActive());

  // An unrounded wish and a changed answer are set before the output returns. Finding 512 and true
  // afterwards shows that the session really started again.
  AudioSession_SetBufferFrames(333);
  other = true;
  output.available = true;
  // Reopening is tried after a set period on the device's clock. The test moves that clock forward
  // by hand instead of waiting.
  clock.seconds += COpenALDevice::kReopenPeriod;
  device.Update();
  EXPECT_FALSE(device.IsOutputLost());
  EXPECT_FALSE(device.IsSuspended());
  EXPECT_TRUE(session.IsActive());
  // The session started anew: its values published again, other audio asked.
  EXPECT_EQ(AudioSession_GetBufferFrames(), 512u);
  EXPECT_TRUE(session.IsOtherMusicPlaying());
}

TEST(LinuxAudioRealOutput, OpenALsOwnLostDeviceReachesTheSessionAndOneThatOpensAgainStays) {
  // openal-soft's wave writer drops its device when a write fails: writing
  // to /dev/full through a link, it is lost at its first mix; with the link
  // turned to a file, the device opens again and keeps writing. The driver
  // is chosen at OpenAL's first call, hence a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The checks run in a child process, where a failed expectation would not reach the parent's
  // result. Each step that fails therefore returns its own code, 2 to 7, and the exit status tells
  // which it was.
  const auto run = [] {
    ScratchDir dir;
    const std::filesystem::path link = dir.GetPath() / "out.wav";
    const std::filesystem::path heard = dir.GetPath() / "heard.wav";
    const std::filesystem::path config = dir.GetPath() / "alsoft.conf";
    std::filesystem::create_symlink("/dev/full", link);
    std::ofstream(config) << "[wave]\nfile=" << link.string() << "\n";
    // Both variables must be set before Init makes the child's first OpenAL call, and the
    // configuration file is already written and closed by then.
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", config.c_str(), 1);
    // The loss happens while openal-soft mixes in real time, so it is polled for: at most 200
    // rounds of 10 ms, about two seconds. The stepped clock stands still meanwhile, so its reopen
    // period does not pass here.
    const auto updateUntil = [](COpenALDevice& device, const std::function<bool()>& done) {
      for (int i = 0; i < 200 && !done(); ++i) {
        device.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return done();
    };
    CMemoryFileSystem files;
    CSteppedClock clock;
    CLinuxAudioSession session;
    COpenALDevice device(&files, &clock, &session);
    session.SetAudioDevice(&device);
    device.Init();
    if (!device.IsOpen()) return 2;
    if (!updateUntil(device, [&] { return device.IsOutputLost(); })) return 3;
    if (!device.IsSuspended() || session.IsActive()) return 4;
    // This removes the link itself and not /dev/full behind it.
    std::filesystem::remove(link);
    // The file is created empty before the link points to it. Its size can then be read at the
    // end, and anything above zero was written by the reopened device.
    std::ofstream(heard).flush();
    std::filesystem::create_symlink(heard, link);
    clock.seconds += COpenALDevice::kReopenPeriod;
    device.Update();
    if (device.IsOutputLost() || device.IsSuspended() || !session.IsActive()) return 5;
    // Real time has to pass for the mixer to write. The update after it would notice a device that
    // had been lost again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    device.Update();
    if (device.IsOutputLost()) return 6;
    if (std::filesystem::file_size(heard) == 0) return 7;
    return 0;
  };
  // run has returned by the time _exit is called, so its device and scratch folder are already
  // gone; _exit then skips the handlers that a normal exit would run.
  EXPECT_EXIT(_exit(run()), ::testing::ExitedWithCode(0), "");
}

/// An output whose open waits on a sound server that takes the connection
/// and never answers, as libpulse's does, counting its tries.
class CSilentServerOutput : public CLinuxAudioOutput {
 public:
  explicit CSilentServerOutput(std::string path) : m_sPath(std::move(path)) {}
  int m_iTries = 0;

 protected:
  // Replaces the real open with a bare connection to the socket. The server never writes, so the
  // read blocks until the connection is cut, and the result is null whether or not the connection
  // was made.
  ALCdevice* OpenDefaultDevice() override {
    ++m_iTries;
    sockaddr_un server{};
    server.sun_family = AF_UNIX;
    // The structure starts zeroed and one byte less than its size is copied, so the path stays
    // terminated even if it is cut short.
    std::strncpy(server.sun_path, m_sPath.c_str(), sizeof(server.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    char byte = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) == 0) {
      // Returns once the socket is cut.
      static_cast<void>(read(fd, &byte, 1));
    }
    close(fd);
    return nullptr;
  }

 private:
  std::string m_sPath;
};

TEST(LinuxAudioOutput, ASoundServerThatNeverAnswersIsLeftAfterASecondAndNotAskedAgain) {
  // openal-soft waited 30 s on it, libpulse's own limit, at every open.
  CSilentBus server("PULSE_SERVER", "unix:");
  // The server's address carries the "unix:" prefix that PULSE_SERVER needs, but the socket call
  // wants the bare path.
  CSilentServerOutput output(server.GetAddress().substr(std::strlen("unix:")));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(output.OpenDevice(), nullptr);
  const auto first = std::chrono::steady_clock::now() - start;
  EXPECT_GE(first, std::chrono::milliseconds(CLinuxAudioOutput::kOpenTimeoutMs));
  // The upper bound is loose, 20 times the 1000 ms limit, to allow for a slow machine, yet still
  // below the 30 s that the library itself would wait.
  EXPECT_LT(first, std::chrono::milliseconds(20 * CLinuxAudioOutput::kOpenTimeoutMs));
  EXPECT_STREQ(output.GetFailure().GetCStr(), "the sound server did not answer within 1000 ms");
  // The lost output's tries once a second would each hold the game as long.
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(output.OpenDevice(), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(CLinuxAudioOutput::kOpenTimeoutMs));
  // The second open failed without another attempt: after one timeout the output gives up on the
  // server, so a retry costs the game no further second.
  EXPECT_EQ(output.m_iTries, 1);
}

TEST(LinuxAudioOutput, ADeviceThatOpensInTimeIsTheOutputs) {
  // openal-soft's null driver opens without sound hardware, so the test does not depend on the
  // machine.
  const ScopedEnv drivers("ALSOFT_DRIVERS", "null");
  CLinuxAudioOutput output;
  ALCdevice* device = output.OpenDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(output.GetFailure().IsEmpty());
  // The caller hands the device back to the output that opened it.
  output.CloseDevice(device);
}

TEST(MusicPlayer, ATrackLoopsAndTheSameNameOnlyPlaysOn) {
  CRecordingDevice device;
  CMusicPlayer player(&device);
  float duration = -1.0f;
  EXPECT_EQ(player.GetVolume(), 0.0f);
  ASSERT_TRUE(player.PlayTrack(String("music/a.psn"), &duration));
  EXPECT_FLOAT_EQ(duration, 4.0f);
  // Looping and volume are set before playing, so the track is right from its first sample. The
  // voice gets half the player's volume: 1.0 becomes 0.5 here, and 0.4 becomes 0.2 further down.
  EXPECT_EQ(device.Take(), (Calls{"loop", "volume 0.500000", "play"}));
  EXPECT_FLOAT_EQ(player.GetVolume(), 1.0f);

  // Names are compared without regard to case. The track already loaded is only told to play, with
  // no stop or new set-up, and GetTrack keeps the first spelling.
  ASSERT_TRUE(player.PlayTrack(String("MUSIC/A.PSN"), nullptr));
  EXPECT_EQ(device.Take(), Calls{"play"});
  EXPECT_EQ(player.GetTrack(), "music/a.psn");

  ASSERT_TRUE(player.PlayTrack(String("music/b.psn"), nullptr));
  EXPECT_EQ(device.Take(), (Calls{"stop", "loop", "volume 0.500000", "play"}));
  EXPECT_EQ(player.GetTrack(), "music/b.psn");

  player.Pause();
  player.Resume();
  player.Stop();
  EXPECT_TRUE(player.SetVolume(0.4f));
  EXPECT_EQ(device.Take(), (Calls{"pause", "play", "stop", "volume 0.200000"}));

  // A failed load also ends the track that was there: the duration is set to 0, and the volume
  // reads 0 as it did before the first track.
  EXPECT_FALSE(player.PlayTrack(String("missing.psn"), &duration));
  EXPECT_EQ(duration, 0.0f);
  EXPECT_FALSE(player.HasTrack());
  EXPECT_EQ(player.GetVolume(), 0.0f);
  EXPECT_EQ(device.GetSampleCount(), 2u);
}

TEST_F(MusicPlayerOnTheBus, TheUsersMusicStopsTheTrackAndPausingItWaitsForEveryAnswer) {
  CTestPlayer held("Stopped");
  // This player keeps its answer to a pause until ReleasePause, while the other answers at once.
  // The gap between them shows what the music player waits for.
  held.HoldPauses();
  ASSERT_TRUE(held.Appear("held"));
  CTestPlayer prompt("Stopped");
  ASSERT_TRUE(prompt.Appear("prompt"));
  CMediaPlayers players;
  players.Start(&m_Bus);
  CRecordingDevice device;
  SStateSink sink;
  {
    // The player lives in an inner scope so that it is destroyed before the bus players, the
    // device and the sink, with a pause still to be released.
    CMusicPlayer player(&device);
    player.FollowPlayers(&players);
    player.GetStateEvent().Connect(sink.listener);
    EXPECT_FALSE(player.IsUserMusicPlaying());
    // Nothing plays: nothing to pause.
    player.PauseUserMusic();
    ASSERT_TRUE(player.PlayTrack(String("music/a.psn"), nullptr));
    device.Take();

    held.SetStatus("Playing");
    ASSERT_TRUE(PollFor([&] { return sink.states.size() == 1; }));
    EXPECT_TRUE(player.IsUserMusicPlaying());
    EXPECT_EQ(device.Take(), Calls{"stop"});
    prompt.SetStatus("Playing");
    // The round trip lets the second player's change arrive before the pause, which then has two
    // players to ask. Its start fires no new event, as the user's music was already playing.
    RoundTrip(m_Bus, "prompt");

    // Both players are asked; a second request while the held one's
    // answer waits is dropped.
    player.PauseUserMusic();
    // The answer turns false as soon as the pause is requested, but the state event waits until
    // the last player has answered.
    EXPECT_FALSE(player.IsUserMusicPlaying());
    ASSERT_TRUE(PollFor([&] { return held.GetPauses() == 1 && prompt.GetPauses() == 1; }));
    player.PauseUserMusic();
    // Round trips to both players give a second pause request time to arrive, so counts still at 1
    // mean that none was sent.
    RoundTrip(m_Bus, "held");
    RoundTrip(m_Bus, "prompt");
    EXPECT_EQ(held.GetPauses(), 1);
    EXPECT_EQ(prompt.GetPauses(), 1);
    EXPECT_EQ(sink.states, (std::vector<int>{1}));

    held.ReleasePause();
    ASSERT_TRUE(PollFor([&] { return sink.states.size() == 2; }));
    // Pausing the user's music does not bring the game's track back.
    EXPECT_TRUE(device.Take().empty());
    held.SetStatus("Playing");
    ASSERT_TRUE(PollFor([&] { return sink.states.size() == 3; }));
    player.PauseUserMusic();
    EXPECT_TRUE(PollFor([&] { return held.GetPauses() == 2; }));
    // Only the player that is playing gets asked: the held one reaches two pauses, and the paused
    // one stays at one.
    EXPECT_EQ(prompt.GetPauses(), 1);
  }
  // A change after the player is gone reaches no destroyed player.
  held.ReleasePause();
  RoundTrip(m_Bus, "held");
  // Had the destroyed player still been listening, the released answer could have added a fourth
  // state, 0.
  EXPECT_EQ(sink.states, (std::vector<int>{1, 0, 1}));
}

TEST(LinuxPlatformAudio, ThePlatformPlaysTheDataFoldersSoundsThroughOpenAL) {
  ScratchDir dir;
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  // Both folders are replaced after the environment is read, so the test works inside its scratch
  // folder and leaves the user's own files alone.
  settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
  settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
  std::filesystem::create_directories(dir.GetPath() / "data" / "sounds");
  dir.Write("data/sounds/tone_1khz.psn", GameSound("tone_1khz.psn"));

  CLinuxPlatform platform(settings);
  EXPECT_EQ(platform.GetAudioDevice(), &platform.GetOpenALDevice());
  ASSERT_TRUE(platform.GetOpenALDevice().IsOpen());
  // Nothing here starts the session, so the granted 512 frames show that building the platform has
  // done so.
  EXPECT_EQ(AudioSession_GetBufferFrames(), 512u);
  EXPECT_GT(platform.GetTimer()->GetSeconds(), 0.0);

  ASSERT_TRUE(platform.GetMusicPlayer()->PlayTrack(String("sounds/tone_1khz.psn"), nullptr));
  EXPECT_EQ(platform.GetAudioDevice()->GetActiveChannelCount(), 1u);
  // The interruption is given to the session and the effect is read from the device, which shows
  // that the platform has joined the two.
  platform.GetAudioSession().OnInterruption(CLinuxAudioSession::kInterruptionBegan);
  EXPECT_TRUE(platform.GetOpenALDevice().IsSuspended());
  platform.GetAudioSession().OnInterruption(CLinuxAudioSession::kInterruptionEnded);
  EXPECT_FALSE(platform.GetOpenALDevice().IsSuspended());
}

TEST_F(LinuxPlatformOnTheBus, TheDesktopsPlayersAreTheOtherAudioAndTheUsersMusic) {
  CTestPlayer music("Playing");
  // The player is already playing before a platform exists, so the platform must learn of it while
  // being built; no UpdateServices call comes before the first checks.
  ASSERT_TRUE(music.Appear("music"));
  CAccessibilityStatus status(true);
  ScratchDir dir;
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
  settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
  std::filesystem::create_directories(dir.GetPath() / "data");
  // A run that leaves the desktop alone (a scripted one) hears nothing of it.
  for (const bool desktop : {true, false}) {
    // With the desktop bus off, all three answers must be false although the player and the screen
    // reader are still there.
    settings.m_bDesktopBus = desktop;
    CLinuxPlatform platform(settings);
    EXPECT_EQ(platform.GetAudioSession().IsOtherMusicPlaying(), desktop);
    EXPECT_EQ(platform.GetMusicPlayer()->IsUserMusicPlaying(), desktop);
    EXPECT_EQ(Platform::IsScreenReaderActive(), desktop);
  }

  settings.m_bDesktopBus = true;
  // Declared before the platform because the session's query refers to it, so it outlives the
  // session.
  bool other = false;
  CLinuxPlatform platform(settings);
  CLinuxAudioSession& audio = platform.GetAudioSession();
  // The frame that hears of a player's change hands it to the session: its
  // next answer has it, not only its 60th.
  music.SetStatus("Paused");
  // Changes are taken in by UpdateServices, so the poll calls it on every round, as the game does
  // each frame.
  ASSERT_TRUE(
      PollUntil([&] { platform.UpdateServices(); }, [&] { return !platform.GetMusicPlayer()->IsUserMusicPlaying(); }));
  EXPECT_FALSE(audio.IsOtherMusicPlaying());
  music.SetStatus("Playing");
  ASSERT_TRUE(
      PollUntil([&] { platform.UpdateServices(); }, [&] { return platform.GetMusicPlayer()->IsUserMusicPlaying(); }));
  EXPECT_TRUE(audio.IsOtherMusicPlaying());
  // Becoming active asks again.
  audio.SetOtherAudioQuery([&] { return other; });
  // The new query says false while the player on the bus is still playing. The false answer below
  // can therefore only come from asking again when the event fires.
  platform.GetActiveEvent().Fire(Event_Active{}, nullptr);
  EXPECT_FALSE(audio.IsOtherMusicPlaying());
}
