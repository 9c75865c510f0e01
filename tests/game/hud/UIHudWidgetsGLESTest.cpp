// The HUD's floor widgets drawn on Mesa through the OpenGL ES drawer from
// the front end's generated plate at 1024 x 768 over a grey backdrop: a
// countdown, an objective's marker with its grown leader line, the task
// schedule, the two weapon cards with their level cogs, a kill streak of 3
// and a running special, compared with the golden picture
// (VOST_UPDATE_CONTENT=1 rewrites it), in the game's fonts, palette and
// English strings.

#include "../frontend/UITextPlateGLES.h"
#include "characters/GameCharacter.h"
#include "database/DBResourceNode.h"
#include "draw2d/PlateTile.h"
#include "frontend/UIDraw.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "gameworld/ObjectiveTracker.h"
#include "hud/UIKillStreak.h"
#include "hud/UIMissionTimer.h"
#include "hud/UIObjectiveMarkers.h"
#include "hud/UITaskSchedule.h"
#include "hud/UIWeaponPanel.h"
#include "items/ComboState.h"
#include "items/DBComboPowerDef.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "scenegraph/SGCamera.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/hud/data/ui_hud_widgets.png";

/// A definition's "icon": always the same tile.
class CIconBox : public CDBBoxNode {
 public:
  explicit CIconBox(CPlateTile* tile = nullptr) : m_pTile(tile) {}
  TSmartPtr<CDBNode> Allocate() const override { return TSmartPtr<CDBNode>(new CIconBox()); }
  IObject* GetObject() override { return m_pTile; }
  CPlateTile* m_pTile;
};

class CStreakOfThree : public CComboState {
 public:
  explicit CStreakOfThree(CGameWorld* world) : CComboState(world) {}
  i32 GetStreakKills() const override { return 3; }
  float GetStreakScore() const override { return 1.5f; }
  float GetStreakTimeFraction() const override { return 0.6f; }
};

class CCardWeapon : public CGameWeapon {
 public:
  explicit CCardWeapon(CDBGameWeaponDef* def) {
    SetDef(CDBNodePtr(def));
    m_pWeaponDef = def;
    m_fUpgradeValue = 2.5f;
  }
};

class UIHudWidgetsGLES : public UITextPlateGLES {
 protected:
  /// A definition of type T whose "icon" is `image`.
  template <typename T>
  TSmartPtr<T> WithIcon(EUIImage image) {
    TSmartPtr<T> def(new T());
    TSmartPtr<CIconBox> box(new CIconBox(UIAtlas_GetTile(image)));
    box->SetName("icon");
    def->AttachChild(CDBNodePtr(box.Get()));
    return def;
  }
};

TEST_F(UIHudWidgetsGLES, FloorWidgetsMatchTheirGoldenPicture) {
  TSmartPtr<CGameWorld> world(new CGameWorld());
  TSmartPtr<CGameCharacter> player(new CGameCharacter());
  world->m_LocalPlayer = player.Get();
  m_Context.m_pWorld = world.Get();

  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetFov(70);
  camera->SetAspect(1024.0f / 768.0f);
  camera->LookAt({0, 3, -10}, {0, 0, 0});
  camera->UpdateTransform(nullptr, 0);
  m_Context.m_pCamera = camera.Get();

  // A waypoint in view long enough for its line to have grown.
  TSmartPtr<CDBGameLocator> waypoint(new CDBGameLocator());
  waypoint->SetPosition(Vec3{-1, 0, 1});
  TSmartPtr<CObjective> objective(new CObjective());
  objective->m_pWorld = world.Get();
  objective->m_bHidden = false;
  objective->m_Target = waypoint.Get();
  objective->m_fOnScreenTime = 3.0f;
  world->m_ObjectiveList.m_aObjectives.Append(objective);
  world->m_spObjectiveTracker = CObjectiveTracker::Create(world->m_ObjectiveList);

  const TSmartPtr<CDBGameWeaponDef> rifle = WithIcon<CDBGameWeaponDef>(EUIImage::WPN_ASSAULT_A);
  const TSmartPtr<CDBGameWeaponDef> sidearm = WithIcon<CDBGameWeaponDef>(EUIImage::ICON_DAMAGE);
  player->GetGear().AddWeapon(TSmartPtr<CGameWeapon>(new CCardWeapon(rifle.Get())).Get());
  player->GetGear().AddWeapon(TSmartPtr<CGameWeapon>(new CCardWeapon(sidearm.Get())).Get());
  ASSERT_TRUE(player->GetGear().SelectWeapon(0));

  TSmartPtr<CStreakOfThree> combo(new CStreakOfThree(world.Get()));
  world->m_spComboState = combo.Get();
  const TSmartPtr<CDBComboSpecialDef> special = WithIcon<CDBComboSpecialDef>(EUIImage::ICON_POWERS);
  combo->GetSlot(1)->m_Special = special.Get();
  combo->GetSlot(1)->m_fActiveLeft = 2.0f;

  UIMissionTimer countdown;
  countdown.m_uActive = 1;
  countdown.m_fRemaining = 12.0f;
  UIStopwatch stopwatch;
  UITaskSchedule schedule;
  schedule.m_fPhase = 0.5f;
  UIWeaponPanel panel;
  UIKillStreak streak;
  streak.m_fFade = 1.0f;
  ASSERT_NO_FATAL_FAILURE(UseGameTexts());
  const std::vector<u8> rows = Render([&](CDrawBase&) {
    m_spUI->m_iAlign = 0;
    m_spUI->m_uColor0 = 0xFF808080u;
    UIDraw::FillRect(*m_spUI, Rect{0, 0, float(kSheetWidth), float(kSheetHeight)});
    UIObjectiveMarkers::DrawAll(schedule, m_Context);
    UIMissionTimer::Draw(countdown, stopwatch, m_Context);
    UIKillStreak::Draw(streak, m_Context);
    UITaskSchedule::Draw(schedule, m_Context);
    UIWeaponPanel::Draw(panel, m_Context);
    UIComboSpecials::Draw(m_Context);
  });
  ExpectGolden(rows, kGolden, "ui_hud_widgets.png");
}

}  // namespace
}  // namespace vost::test
