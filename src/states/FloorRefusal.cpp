#include "states/FloorRefusal.h"

#include "database/DBURL.h"
#include "floors/LevelGenerator.h"
#include "platform/Platform.h"
#include "services/GameServices.h"

namespace vost {

void RefuseFloor(IGameServices* app, const String& why) {
  if (!app) return;
  // The log names the fault; the alert shows it (a window's message box).
  if (CPlatform* platform = app->GetPlatform()) {
    platform->Log((String("game: ") + why).GetCStr());
    platform->ShowMessage("The floor cannot be played", "%s", why.GetCStr());
  }
  app->ReturnToMenu();
}

String EntrySlabName(const CLevelGenerator& generator) {
  if (!generator.HasLayout()) return String();
  const u32 entry = generator.GetEntryCell();
  const CDBURL path(generator.GetPlacement(CLevelGenerator::PackedX(entry), CLevelGenerator::PackedY(entry)).m_sPath);
  const u32 depth = path.GetDepth();
  return depth == 0 ? String() : path.GetSegment(depth - 1);
}

}  // namespace vost
