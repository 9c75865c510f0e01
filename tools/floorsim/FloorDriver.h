#pragma once

// floorsim's run: its options, the headless application, the floor built
// as the loading and play states build it, the driver that plays it, and
// the transcript with its digest. See main.cpp for the program.
//
// CFloorSim owns the platform the run starts (through the shell's start and
// end calls) and the play world; Stop ends both. While it stands the player
// it is the run's observer (one run at a time). Main thread only.

#include "database/NamedTable.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "gameworld/GameWorld.h"
#include "notices/PlayNotices.h"
#include "services/RunObserver.h"

#include <string>
#include <vector>

namespace vost {

class CDBManager;
class CFloorWorld;

extern const char* const kFloorSimUsage;

struct SFloorSimOptions {
  std::string m_sData = "gamedata";
  std::string m_sChapter;
  std::string m_sStage = "slabs_empty";
  /// Database text sources read into the application's database after its
  /// start (the chapters of a test, for instance).
  std::vector<std::string> m_aDatabases;
  i32 m_iFloor = -1;
  u32 m_uSeed = 0;
  bool m_bHaveSeed = false;
  u32 m_uTicks = 3600;
  u32 m_uPlatformSeed = 0;
  /// The driver stands the player in the entry room instead of playing
  /// the floor: once the lift is up every creature is woken and told where
  /// the player stands, and the transcript notes the hits and the AI modes.
  bool m_bStand = false;
  /// When set, the frame the world draws after the last tick is written
  /// here as a PNG image of the display's size.
  std::string m_sPngPath;
  /// When set (with a frame), the world's shadow and light-map targets as
  /// that frame left them are written here as "shadow.tga" and
  /// "lightmap.tga".
  std::string m_sTargetFolder;
};

/// False for an unknown option, a bad number or a missing chapter, floor
/// or seed.
bool ParseFloorSimOptions(int argc, char** argv, SFloorSimOptions& options);

class CFloorSim : public IRunObserver {
 public:
  static constexpr float kTick = 1.0f / 60.0f;
  /// Ticks between two driver actions.
  static constexpr u32 kActionTicks = 30;
  /// The driver waits for the entry lift to bring the player up (it holds
  /// the player on its platform while it rides).
  static constexpr u32 kFirstActionTick = 300;

  explicit CFloorSim(const SFloorSimOptions& options);
  ~CFloorSim();

  /// Starts the application and builds and loads the floor; false with the
  /// error set when that fails.
  bool Start();
  /// The ticks, each after the driver's turn, then the objectives once more.
  void Play();
  /// One tick: the driver's turn, when it has one, then the world's update.
  void Tick();
  /// Draws the world once through the chase camera on the display and
  /// writes the display's pixels to `path` as a PNG image; false, with the
  /// error set, when there is nothing to draw with or the file cannot be
  /// written.
  bool WriteFrame(const std::string& path);
  /// Writes the world's shadow target (its depth, drawn through the copy
  /// shader into a colour target of its size) and light-map target into
  /// `folder` as TGA images; false, with the error set, when the world has
  /// either target missing or a file cannot be written.
  bool WriteTargets(const std::string& folder);
  /// The play world; null before Start.
  CGameWorld* GetWorld() const;
  /// Releases the world and ends the application and its platform.
  void Stop();

  const std::string& GetError() const { return m_sError; }
  const std::string& GetTranscript() const { return m_sTranscript; }
  /// The transcript's SHA-256, in lower-case hex.
  std::string GetDigest() const;

 private:
  bool Load();
  /// Reads the text source `source` (a path) into `database`; false, with
  /// the error set, when it does not open or has errors.
  bool LoadSource(CDBManager& database, const std::string& source);
  void Line(const std::string& line);
  /// One driver action: the next objective's event, or the exit.
  void Drive();
  /// The stand's action: the floor woken, its creatures sent for the player.
  void CallCreatures();
  void OnPopupShown(const CMetaData&) override {}
  void OnScorePosted(const String&, i64, u64) override {}
  void OnSpecialChosen(i32, const String&, bool) override {}
  void OnCharacterHurt(const SRunHurt& hurt) override;
  void OnAIMode(const String& name, u32 id, const char* mode, const char* task) override;
  void FireObjective(const std::string& name);
  void MoveToExit();
  /// Puts the player on the first cell of the trigger `name`, where the
  /// world's next update has it enter the trigger; false without a player
  /// or such a trigger. The transcript names the trigger as `label`.
  bool PutPlayerOn(const char* name, const std::string& label);
  void NoteObjectives();
  void NoteChannels();
  void NoteAllObjective();
  void OnCommand(const CDBCommandCall& call, CContext* context);
  /// The floor's end, written as the script line that ends a floor the same
  /// way.
  void OnFloorEnd(const PlayNotices::SFloorEnd& notice, CContext* context);

  SFloorSimOptions m_Options;
  std::string m_sUserFolder;
  std::string m_sError;
  std::string m_sTranscript;
  TSmartPtr<CFloorWorld> m_spWorld;
  CDBCommandListener m_Commands;
  TEventListener<PlayNotices::SFloorEnd> m_FloorEnd;
  bool m_bStarted = false;
  /// The generated objectives left to fire, in their order in the world.
  std::vector<std::string> m_aObjectives;
  bool m_bMovedToExit = false;
  /// The objectives to fire are listed once, when the floor is loaded.
  bool m_bListed = false;
  i32 m_iAllObjective = 0x7fffffff;
  u32 m_uTick = 0;
};

}  // namespace vost
