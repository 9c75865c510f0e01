// The HUD's talk and character overlays drawn on Mesa through the OpenGL ES
// drawers from the front end's generated plate, the game's fonts, palette
// and English strings at 1024 x 768: a line waiting for a tap with its
// speaker's orb and portrait and the tap prompt, two speech bubbles (one of
// a speaker over its character, one without a speaker over the player), a
// floating damage number in the world pass through a 3D drawer, and an arrow
// at the screen's left edge, over a grey backdrop; and, in a picture of
// their own, two guards' awareness (one calm, one in combat aiming with
// three status effects running and a carried item). Each is compared with
// its golden picture (VOST_UPDATE_CONTENT=1 rewrites it).

#include <utility>
#include <vector>

#include "../frontend/UITextPlateGLES.h"
#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "draw2d/Draw3D.h"
#include "draw2d/PlateTile.h"
#include "frontend/UIDraw.h"
#include "gameworld/GameWorld.h"
#include "hud/UICharacterOverlays.h"
#include "hud/UIConversationBox.h"
#include "items/GameItem.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/hud/data/ui_conversation.png";
constexpr const char* kAwarenessGolden = VOST_SOURCE_DIR "/tests/game/hud/data/ui_awareness.png";

class CQuietController : public IWorldActorController {
 public:
  void OnActorSpawned() override {}
  void OnActorDestroyed() override {}
  void OnActorContact(SCollisionContact*, CRigidbody*) override {}
};

/// A character standing at `at`, its eyes 1.5 above its feet.
TSmartPtr<CGameCharacter> Standing(const Vec3& at, IWorldActorController* controller) {
  TSmartPtr<CGameCharacter> character(new CGameCharacter());
  character->SetPuppet(new CGamePuppet());
  character->GetMotion().m_fFixedEyes = 1.5f;
  character->SetController(controller);
  Matrix43 transform = kMatrix43Identity;
  transform.rows[3] = at;
  character->SetTransform(transform);
  character->UpdateTransform(nullptr, 0);
  return character;
}

class UIConversationGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(ReadFontPlates());
    MakeDatabase();
    ASSERT_NO_FATAL_FAILURE(LoadGameSources(*m_pDatabase, {"fonts.hxx", "ui_palette.hxx", "app.hxx"}));
    const CDBNodePtr root = m_pDatabase->GetRoot();
    UseGameFonts(root);
    UISetup_Load(m_Setup, root.ResolveString(String("/game.ui")));
    ASSERT_NO_FATAL_FAILURE(UseEnglish(m_Locale, root));
  }

  CLocaleManager m_Locale;
};

TEST_F(UIConversationGLES, ATapLineBubblesADamageNumberAndAnEdgeArrowMatchTheirGoldenPicture) {
  TSmartPtr<CQuietController> controller(new CQuietController());
  TSmartPtr<CGameWorld> world(new CGameWorld());
  world->m_Dialogue.SetWorld(world.Get());
  TSmartPtr<CGameCharacter> player = Standing(Vec3{-1.5f, 0, 0}, controller.Get());
  TSmartPtr<CGameCharacter> guard = Standing(Vec3{1.5f, 0, 0}, controller.Get());
  TSmartPtr<CGameCharacter> away = Standing(Vec3{-9.5f, 0, 2}, controller.Get());
  world->m_LocalPlayer = player.Get();
  m_Context.m_pWorld = world.Get();

  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetFov(60);
  camera->SetAspect(float(kSheetWidth) / float(kSheetHeight));
  camera->LookAt({0, 3.5f, -9}, {0, 1.8f, 0});
  camera->UpdateTransform(nullptr, 0);
  m_Context.m_pCamera = camera.Get();

  // The guard speaks: a line that waits for a tap, standing long enough for
  // its prompt, and two voice lines grown to their full size.
  CDialogue& dialogue = world->m_Dialogue;
  CDialogueSpeaker* speaker = dialogue.FindOrAddSpeaker(String("guard"));
  speaker->m_Actor = guard.Get();
  speaker->m_sPortraitBase = String("soldier");
  speaker->m_PortraitTile = m_spTiles->FindTile("soldier_NEUTRAL");
  speaker->m_OrbTile = m_spTiles->FindTile("soldier_ORB");
  ASSERT_TRUE(speaker->m_PortraitTile.Get() && speaker->m_OrbTile.Get());
  dialogue.AddLine(String("guard"), String(), String("The lift is down. Hold this floor until it comes back up."),
                   -1.0f);
  dialogue.GetQueue()[0]->m_fElapsed = 0.5f;
  dialogue.AddVoiceLine(String("guard"), String("Contact, left side!"));
  dialogue.AddVoiceLine(String("radio"), String("Signal lost"));
  dialogue.GetVoiceLines()[0]->m_Attached = guard.Get();
  for (const TSmartPtr<CDialogueLine>& line : dialogue.GetVoiceLines()) line->m_fElapsed = 2.5f;

  // A damage number over the guard's head.
  UIFloatingMessages* messages = UIFloatingMessages::GetOrCreate(guard.Get(), &m_Setup);
  ASSERT_TRUE(messages);
  messages->AddAt(Vec3{1.5f, 2.6f, 0}, u"125", Color4{1, 1, 0.35f, 0.2f}, false, nullptr, nullptr, 1.0f, 2.0f, 0.5f);

  TSmartPtr<CDraw3D> world3D(new CDraw3D());
  world3D->Init(m_spFonts.Get(), m_spTiles.Get(), false);
  world3D->SetScreenSize(Rect{0, 0, float(kSheetWidth), float(kSheetHeight)}, false);
  // The billboard plane faces the camera, 0.01 world units a 2D unit.
  const Matrix43& view = camera->GetSpatial()->m_World.m_Transform;
  world3D->SetSlotAxes(1, view[0], view[1], Vec2{0.01f, 0.01f});
  SUIWorldDrawContext pass;
  pass.m_pDraw = m_spUI.Get();
  pass.m_pSetup = &m_Setup;
  pass.m_pWorld = world.Get();
  pass.m_pCamera = camera.Get();
  pass.m_apDraw3D[0] = world3D.Get();

  UIConversationBox box;
  const std::vector<u8> rows = Render([&](CDrawBase&) {
    m_spUI->m_iAlign = 0;
    m_spUI->m_uColor0 = 0xFF606060u;
    UIDraw::FillRect(*m_spUI, Rect{0, 0, float(kSheetWidth), float(kSheetHeight)});
    // The backdrop first, then the world pass over it, then the HUD.
    Draw_End(m_spUI.Get(), 0);
    world3D->Begin3D(camera.Get());
    UICharacterOverlays::OnCharacterRendered(pass, guard.Get(), 1.0f);
    world3D->End3D();
    Draw_Begin(m_spUI.Get());
    box.Draw(m_Context, false);
    box.DrawSpeechBubbles(m_Context);
    // A character a fifth of the screen beyond its left edge.
    UICharacterOverlays::DrawEdgeIndicator(m_Context, Vec2{-0.2f, 0.45f}, away.Get(), 1.0f);
  });
  ExpectGolden(rows, kGolden, "ui_conversation.png");
  for (CGameCharacter* character : {player.Get(), guard.Get(), away.Get()}) character->SetController(nullptr);
}

TEST_F(UIConversationGLES, TwoGuardsAwarenessMatchesItsGoldenPicture) {
  TSmartPtr<CQuietController> controller(new CQuietController());
  TSmartPtr<CGameWorld> world(new CGameWorld());
  TSmartPtr<CGameCharacter> player = Standing(Vec3{0, 0, -4}, controller.Get());
  world->m_LocalPlayer = player.Get();
  // A calm guard looking across the room towards the other, which is in
  // combat, aiming at the camera, with a carried item and three effects
  // running (three quarters, half and a quarter of their time left).
  TSmartPtr<CGameCharacter> calm = Standing(Vec3{}, controller.Get());
  TSmartPtr<CGameCharacter> alert = Standing(Vec3{}, controller.Get());
  // Their places are their scene nodes' (the awareness reads positions).
  for (const auto& [guard, at] : {std::pair{calm, Vec3{-2.5f, 0, 1}}, {alert, Vec3{2, 0, 0}}}) {
    TSmartPtr<CSGNode> node(new CSGNode());
    guard->SetSceneNode(node.Get());
    guard->GetSpatial()->m_World.m_Transform[3] = at;
  }
  for (const TSmartPtr<CGameCharacter>& guard : {calm, alert}) {
    guard->SetAI(CAIController::Create(guard.Get()));
    ASSERT_TRUE(guard->GetAI());
    guard->GetAI()->m_Senses.m_fViewRange = 3.0f;
    guard->GetAI()->m_Senses.m_fViewCos = 0.7f;
  }
  calm->GetMotion().m_vFacing = Vec3{1, 0, 0};
  alert->GetMotion().m_vFacing = Vec3{0, 0, -1};
  alert->GetAI()->m_Brain.m_uMode = kAIModeAttack;
  alert->GetMotion().m_bAiming = 1;
  alert->GetPuppet()->m_vAim = Vec3{0, 0, -1};
  TSmartPtr<CGameItem> item(new CGameItem());
  item->m_pHudIcon = m_spTiles->FindTile("ICON_KILLCOUNT");
  ASSERT_TRUE(item->m_pHudIcon);
  alert->GetGear().m_aItems.Append(item);
  for (const auto& [kind, left] : {std::pair{2u, 0.75f}, {3u, 0.5f}, {4u, 0.25f}}) {
    alert->GetVitals().SetStatusEffect(kind, 4.0f);
    alert->GetVitals().SetStatusTimer(kind, 4.0f * left);
  }

  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetFov(60);
  camera->SetAspect(float(kSheetWidth) / float(kSheetHeight));
  camera->LookAt({0, 6, -8}, {0, 1, 0});
  camera->UpdateTransform(nullptr, 0);
  m_Context.m_pWorld = world.Get();
  m_Context.m_pCamera = camera.Get();
  TSmartPtr<CDraw3D> first(new CDraw3D());
  TSmartPtr<CDraw3D> second(new CDraw3D());
  const Matrix43& view = camera->GetSpatial()->m_World.m_Transform;
  for (CDraw3D* draw : {first.Get(), second.Get()}) {
    draw->Init(m_spFonts.Get(), m_spTiles.Get(), false);
    draw->SetScreenSize(Rect{0, 0, float(kSheetWidth), float(kSheetHeight)}, false);
    draw->SetSlotAxes(1, view[0], view[1], Vec2{0.01f, 0.01f});
  }
  SUIWorldDrawContext pass;
  pass.m_pDraw = m_spUI.Get();
  pass.m_pSetup = &m_Setup;
  pass.m_pWorld = world.Get();
  pass.m_pCamera = camera.Get();
  pass.m_apDraw3D[0] = first.Get();
  pass.m_apDraw3D[1] = second.Get();

  const std::vector<u8> rows = Render([&](CDrawBase&) {
    m_spUI->m_iAlign = 0;
    m_spUI->m_uColor0 = 0xFF606060u;
    UIDraw::FillRect(*m_spUI, Rect{0, 0, float(kSheetWidth), float(kSheetHeight)});
    Draw_End(m_spUI.Get(), 0);
    for (CDraw3D* draw : {first.Get(), second.Get()}) draw->Begin3D(camera.Get());
    for (CGameCharacter* guard : {calm.Get(), alert.Get()}) UICharacterOverlays::DrawAwareness(pass, guard, 1.0f);
    for (CDraw3D* draw : {second.Get(), first.Get()}) draw->End3D();
    Draw_Begin(m_spUI.Get());
  });
  ExpectGolden(rows, kAwarenessGolden, "ui_awareness.png");
  for (CGameCharacter* character : {player.Get(), calm.Get(), alert.Get()}) character->SetController(nullptr);
}

}  // namespace
}  // namespace vost::test
