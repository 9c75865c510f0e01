/*
 * Checks a requested floor against its chapter and turns a failed check into a logged and shown
 * reason, followed by a return to the menu. AcceptFloorRequest builds that reason with FloorName
 * and hands it to RefuseFloor, which also serves a caller with a reason of its own. EntrySlabName
 * stands apart and only reads a generator's layout.
 */
#include "states/FloorRefusal.h"

#include "database/DBURL.h"
#include "floors/LevelGenerator.h"
#include "foundation/MessageText.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "services/GameServices.h"

namespace vost {

void RefuseFloor(IGameServices* app, const String& why) {
  if (!app) return;
  // The log names the fault; the alert shows it (a window's message box).
  if (CPlatform* platform = app->GetPlatform()) {
    platform->Log((String("game: ") + why).GetCStr());
    // The reason is passed as an argument, not as the format, because a chapter name inside it
    // could contain a percent sign.
    platform->ShowMessage("The floor cannot be played", "%s", why.GetCStr());
  }
  app->ReturnToMenu();
}

bool AcceptFloorRequest(IGameServices* app, const SFloorRequest& request) {
  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDef(request.m_sChapter);
  if (IsFloorOfChapter(chapter.Get(), request.m_iFloor)) return true;
  String why;
  if (chapter) {
    // For 5 stages the range reads "0 to 4".
    why.Format("%s is none of its floors, 0 to %d: it is not started", FloorName(request).GetCStr(),
               chapter->GetStageCount() - 1);
  } else {
    why.Format("%s is not started: there are no chapters", FloorName(request).GetCStr());
  }
  RefuseFloor(app, why);
  return false;
}

String FloorName(const SFloorRequest& request) {
  String text;
  text.Format("floor %d of '%s'", request.m_iFloor,
              request.m_sChapter.IsEmpty() ? "no chapter" : MessageText(request.m_sChapter.GetCStr()).GetCStr());
  return text;
}

String EntrySlabName(const CLevelGenerator& generator) {
  if (!generator.HasLayout()) return String();
  const u32 entry = generator.GetEntryCell();
  const CDBURL path(generator.GetPlacement(CLevelGenerator::PackedX(entry), CLevelGenerator::PackedY(entry)).m_sPath);
  const u32 depth = path.GetDepth();
  return depth == 0 ? String() : path.GetSegment(depth - 1);
}

}  // namespace vost
