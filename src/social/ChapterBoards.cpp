/*
 * Turns chapter definitions from the database, or a chapter name and a floor, into the descriptors
 * that name leaderboards.
 */
#include "social/ChapterBoards.h"

#include "database/DBNodePtr.h"
#include "progress/GameDefs.h"

namespace vost {

TArray<CDB_chapter_def*> CollectChapterDefs(const CDBNodePtr& list) {
  TArray<CDB_chapter_def*> chapters;
  for (u32 i = 0, count = list.GetChildCount(); i < count; ++i) {
    // KindCast gives null for a child of another kind, so the result can be shorter than the list
    // and its positions need not match child indices.
    if (CDB_chapter_def* chapter = KindCast<CDB_chapter_def>(list.GetChild(i).GetNode())) chapters.Append(chapter);
  }
  return chapters;
}

SLeaderboardDesc MakeChapterBoard(const CDB_chapter_def& chapter, i32 number) {
  SLeaderboardDesc board;
  board.m_iNumber = number;
  board.m_sName = chapter.GetName();
  board.m_sText = chapter.GetLeaderboardId();
  return board;
}

SLeaderboardDesc MakeFloorBoard(const String& chapterName, u32 floor) {
  SLeaderboardDesc board;
  board.m_sName = chapterName;
  board.m_sName += String("_");
  // Chapter "chapter_1" and floor 3 give "chapter_1_3".
  board.m_sName.AppendInt(floor, false);
  board.m_sText = "null";
  return board;
}

SLeaderboardDesc MakeFriendsBoard() {
  SLeaderboardDesc board;
  board.m_sName = "chapter_123";
  board.m_sText = "null";
  return board;
}

}  // namespace vost
