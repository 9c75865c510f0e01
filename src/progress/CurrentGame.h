#pragma once

// What the game plays right now, and the lookups of what can be played: the
// current game "/game.current" (stage, chapter, floor, level seed, the run's
// loadout and difficulty, the scratch child "temp"), the chapter
// definitions "/game.chapters" (their order gives each its index), the
// stage definitions "/game.stages", the chapter and floor the front end
// selected, and the challenge being played ("/game.ui" "is_challenge" and
// the profile's active challenge). Used by the application's stage start,
// the loading and play states, the front end and the profile.
//
// Free functions over the application's database. No operation reports an
// error: missing nodes read as defaults, and the definition lookups answer
// the default instance of their class (under the root's child "static",
// made on first use) for a name that is no definition. A home stage's name
// begins with "B" (either case); its definition is stored under the name
// without its trailing digits, and the current stage records it with the
// profile's two-digit version of that home. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "progress/GameDefs.h"

namespace vost {

class CDBChallenge;
struct SFloorEvent;

// --- The current game --------------------------------------------------------------------

/// "/game.current"; null when missing.
CDBNodePtr GetCurrentGameNode();
/// Its child "temp"; null when missing.
CDBNodePtr GetCurrentGameTempNode();
/// The run reset of a stage start: "difficulty" 0, "loadout" the current
/// stage's "debug_loadout", every child of "temp" removed.
void ResetCurrentGame();
/// The definition "stage" names (home-stage rule; the default instance).
TSmartPtr<CDB_stage_def> GetCurrentStageDef();
/// Records a known stage as "stage", a home stage with the profile's
/// version ("B" at version 3: "B03"; "B12" stays). False, writing nothing,
/// for a name that is no stage.
bool SetCurrentStage(const String& name);
/// The chapter "chapter" names, or the default instance.
TSmartPtr<CDB_chapter_def> GetCurrentChapter();
/// Writes "chapter" when `name` is a chapter; whether it wrote.
bool SetCurrentChapter(const String& name);
/// "floor"; 0 when missing. A console line can set any number here: what
/// starts a floor checks it with IsFloorOfChapter.
i32 GetCurrentFloor();
void SetCurrentFloor(i32 floor);
/// Whether `floor` is one of `chapter`'s floors, 0 to its stage count - 1;
/// false without a chapter.
bool IsFloorOfChapter(const CDB_chapter_def* chapter, i32 floor);
/// The number a player reads for `floor`: floors count from 1 on screen.
/// The largest i32 is shown as itself, since a console line or a peer's
/// score can carry any number.
i32 FloorNumberShown(i32 floor);
/// The floor events' record of the floor being played: the current
/// chapter's index (-1 when it is no chapter of the list) and floor.
SFloorEvent GetCurrentFloorEvent();

// --- Chapters ----------------------------------------------------------------------------

/// "/game.chapters"; null when missing.
CDBNodePtr GetChaptersNode();
/// The chapter of that name (letter case ignored), or the default instance.
TSmartPtr<CDB_chapter_def> GetChapterDef(const String& name);
/// The chapter at `index`, or the default instance.
TSmartPtr<CDB_chapter_def> GetChapterDefByIndex(u32 index);
/// The index of the first child of that name (letter case ignored); -1 for
/// none.
i32 GetChapterIndex(const String& name);
/// A child of that name exists and is a chapter definition.
bool IsChapter(const String& name);
/// The chapter at the profile statistics' "selected_chapter".
TSmartPtr<CDB_chapter_def> GetSelectedChapterDef();
/// Stores GetChapterIndex of `name` (-1 for no chapter) as
/// "selected_chapter" when it differs; whether it changed.
bool SetSelectedChapter(const String& name);
/// The profile statistics' "selected_floor", held to the selected chapter's
/// floors (the held value is stored, and a value outside named in the log
/// once).
i32 GetSelectedFloor();
/// The active profile's "total_score" of the chapter.
i32 GetChapterTotalScore(const CDB_chapter_def* chapter);
/// The signed-in player's rank and score on the chapter's board, as the
/// social manager's board node holds them ("/game.social.lb.<chapter>");
/// true when the rank is not 0. A board never read gives 0, 0 and false.
bool GetChapterLocalRank(const CDB_chapter_def* chapter, i32& rank, i64& score);

// --- Stages ------------------------------------------------------------------------------

/// The stage of that name, or the default instance.
TSmartPtr<CDB_stage_def> GetStageDef(const String& name);
/// After the home-stage rule, "/game.stages" has a stage of that name.
bool IsStage(const String& name);
/// `name` without its trailing digits when it begins with "B" or "b", else
/// unchanged.
String GetStageBaseName(const String& name);

// --- Challenges --------------------------------------------------------------------------

/// Writes "/game.ui" "is_challenge".
void SetChallengeGame(bool challenge);
/// "is_challenge" is set and the active profile has an active challenge.
bool IsChallengeGame();
/// The active profile's challenge becomes `challenge`; then "is_challenge".
void SetChallenge(CDBChallenge* challenge, bool isChallenge);
/// The active profile's challenge while it lives; null otherwise.
CDBChallenge* GetActiveChallenge();
/// Starts the floor the active challenge names (bits 24 to 31 of its
/// "stage_context") of the chapter "chapter_" and bits 16 to 23, through
/// the application's stage start; false without a challenge.
bool StartChallengeGame();

}  // namespace vost
