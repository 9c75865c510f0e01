#pragma once

// The game network's boards as the game names them: one per chapter, named
// after its definition ("chapter_1") with the definition's
// "android_leaderboard_id" as identifier, one per floor of a chapter (the
// chapter's name, "_" and the floor, identifier "null"), and the board the
// friends list is loaded with ("chapter_123"). Descriptors are values.
//
// Used by the social manager and the pages that list chapters. Main thread
// only, like the database.

#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/LeaderboardRecords.h"

namespace vost {

class CDBNodePtr;
class CDB_chapter_def;

/// Every child of `list` that is a chapter definition, in child order; other
/// children are skipped.
TArray<CDB_chapter_def*> CollectChapterDefs(const CDBNodePtr& list);

/// {number, the chapter's node name, its "android_leaderboard_id"}.
SLeaderboardDesc MakeChapterBoard(const CDB_chapter_def& chapter, i32 number);
/// {0, `chapterName` "_" `floor`, "null"}.
SLeaderboardDesc MakeFloorBoard(const String& chapterName, u32 floor);
/// {0, "chapter_123", "null"}.
SLeaderboardDesc MakeFriendsBoard();

}  // namespace vost
