// The floor-select page over scenes made in code: an overview with its
// camera, and chapter models (a camera 12 units before the shaft, marked
// effect nodes) for the first two test chapters, the third without one.
// The views and their glide, the free camera, the shafts' places and
// emitters, the background tiling and the reset, drawn through the
// recording device.

#include "FloorSelectSupport.h"
#include "GlmSupport.h"
#include "RecordingOperations.h"
#include "cameras/UICameraFree.h"
#include "files/DBResource.h"
#include "frontend/ChapterShaft.h"
#include "particles/DBParticleEmitter.h"
#include "particles/ParticleEmitterInstance.h"
#include "particles/ParticleManager.h"
#include "platform/TouchEvent.h"
#include "render/Texture.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGUtil.h"

#include <glm/ext/matrix_projection.hpp>
#include <glm/glm.hpp>

#include <cmath>
#include <string>

namespace vost::test {
namespace {

/// A texture of a given size and no pixels.
class CSizedTexture : public CTexture {
 public:
  // Sets the size and nothing else: the background test needs a width and height to work out its
  // tiles, and the recording device never needs pixels for that.
  CSizedTexture(u32 w, u32 h) {
    m_Size.m_width = w;
    m_Size.m_height = h;
  }
};

TSmartPtr<CSGNode> Node(const char* name) {
  TSmartPtr<CSGNode> node(new CSGNode());
  node->SetNameFromCString(name);
  return node;
}

// Returns an unparented camera whose LookAt places it; added under a model, it moves with that
// model, which is how each shaft's camera ends up at its shaft's own x.
TSmartPtr<CSGCamera> Camera(const Vec3& eye, const Vec3& target) {
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->LookAt(eye, target);
  return camera;
}

class UIWorldTest : public FloorSelectFixture {
 protected:
  // The scene resources and particle nodes are put into the database here, after the base has set
  // up the app but before a test calls Load, which reads them. A test that needs other content,
  // such as a background image, has to add it before its own Load as well.
  void SetUp() override {
    FloorSelectFixture::SetUp();
    m_App.SetParticleManager(&m_Particles);
    const CDBNodePtr world = m_App.Path("game.ui.world");
    TSmartPtr<CSGNode> main = Node("main");
    // The overview's eye stands at x 41, the x of the second shaft (24 + 17), and looks straight
    // along -z. The free camera test relies on that direction when it expects a view z of -1.
    main->AddChild(Camera(Vec3{41, 6, 30}, Vec3{41, 6, 0}).Get());
    SetResource(world, "main", main.Get());
    SetResource(world, "foreground", Node("foreground").Get());
    // Model() runs once per chapter, so each shaft owns a separate tree. A shared one could not
    // stand at x 24 and x 41 at once. The third chapter is left without a model on purpose.
    for (u32 i = 0; i < 2; ++i) SetResource(CDBNodePtr(Chapter(i)), "model", Model().Get());
    const CDBNodePtr fx = m_App.Path("fx");
    const CDBNodePtr vent = fx.FindOrCreateChild("emitter", "vent");
    // The 2 seconds set here are the countdown that the emitter test expects after a renewal.
    KindCast<CDBParticleEmitter>(vent.Get())->m_fDuration = 2.0f;
    const CDBNodePtr particles = m_App.Path("game.ui.frontend.particles");
    // "pfx_low" has an entry here and still gets no emitter, which shows that the prefix is
    // matched by case. "PFX_nothing" is the opposite case: the right prefix, but no entry.
    for (const char* name : {"PFX_vent", "PFX_spark", "pfx_low"})
      particles.GetOrAddChild(name)->SetString("spawn", "/fx.vent");
  }
  // The world goes first because its shafts hold emitters that live in m_Particles. The app must
  // then let go of the manager, since this fixture's members are destroyed before those of its
  // base.
  void TearDown() override {
    m_spWorld.Reset();
    m_App.SetParticleManager(nullptr);
    FloorSelectFixture::TearDown();
  }
  // Finds or makes the "res" child, so a second call with the same name replaces the object
  // instead of adding a node.
  static void SetResource(const CDBNodePtr& parent, const char* name, CRefObject* object) {
    KindCast<CDBResource>(parent.FindOrCreateChild("res", name).GetNode())->SetObject(object);
  }
  /// A shaft: its camera, "PFX_vent" below it, "PFX_spark" three levels
  /// down, and "pfx_low" and "PFX_nothing", which get no emitter.
  static TSmartPtr<CSGNode> Model() {
    TSmartPtr<CSGNode> model = Node("shaft");
    model->AddChild(Camera(Vec3{0, 4, 12}, Vec3{0, 4, 0}).Get());
    model->AddChild(Node("PFX_vent").Get());
    TSmartPtr<CSGNode> a = Node("a");
    TSmartPtr<CSGNode> b = Node("b");
    b->AddChild(Node("PFX_spark").Get());
    a->AddChild(b.Get());
    model->AddChild(a.Get());
    model->AddChild(Node("pfx_low").Get());
    model->AddChild(Node("PFX_nothing").Get());
    return model;
  }
  // The glide tests count in these steps: 30 complete a glide, 15 leave it at one half.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) m_spWorld->Update(m_Update);
  }
  // Walks the manager's linked list, so it counts emitters of whatever owner. Tests therefore
  // compare it with a count taken before Load.
  u32 EmitterCount() const {
    u32 n = 0;
    for (const CParticleEmitterInstance* e = m_Particles.GetEmitters().GetFirst(); e; e = e->GetNext()) ++n;
    return n;
  }

  CParticleManager m_Particles;
};

TEST_F(UIWorldTest, AViewChangeGlidesForHalfASecondAndDeclinesMeanwhile) {
  CRecordingOperations commands;
  m_spWorld->Load();
  UIWorld& world = *m_spWorld;
  ASSERT_EQ(world.GetPages().GetCount(), 3u);
  ASSERT_TRUE(world.GetSceneCamera());
  EXPECT_EQ(world.GetCurrentCamera(), world.GetSceneCamera());

  // View 0 is the overview and view n shows page n - 1, so view 1 is page 0.
  ASSERT_TRUE(world.ShowView(1));
  EXPECT_TRUE(world.GetPages()[0]->IsShown());
  // While a glide runs, each way of leaving the view is declined, and a declined return must not
  // have queued its command either.
  EXPECT_FALSE(world.ShowView(2));
  EXPECT_FALSE(world.StepChapter(1));
  EXPECT_FALSE(world.ReturnToMainMenu(&commands));
  EXPECT_TRUE(commands.m_aRun.empty());
  // After 29 of 30 steps the progress is about 0.967. The next step must land on exactly 1 and let
  // go of both end cameras, which is the state in which navigation is accepted again.
  Tick(29);
  EXPECT_LT(world.GetGlideProgress(), 1.0f);
  EXPECT_TRUE(world.GetGlideStart());
  Tick();
  EXPECT_EQ(world.GetGlideProgress(), 1.0f);
  EXPECT_FALSE(world.GetGlideStart());
  EXPECT_FALSE(world.GetGlideEnd());

  // With three chapters the views run from 0 to 3, so 4 is out of range. Neither refusal may
  // change the view or start a glide, or the ShowView(2) below would fail.
  EXPECT_FALSE(world.ShowView(1)) << "the current view";
  EXPECT_FALSE(world.ShowView(4)) << "beyond the chapters";
  EXPECT_EQ(world.GetView(), 1);
  ASSERT_TRUE(world.ShowView(2));
  EXPECT_FALSE(world.GetPages()[0]->IsShown());
  EXPECT_TRUE(world.GetPages()[1]->IsShown());
  Tick(30);
  // A missing model does not block the step: the view becomes 3, and after the same 30 ticks the
  // world is at rest, so the return to the menu is accepted.
  ASSERT_TRUE(world.StepChapter(1)) << "to the chapter without a model";
  Tick(30);
  EXPECT_EQ(world.GetView(), 3);
  EXPECT_FALSE(world.StepChapter(1)) << "the last chapter";
  EXPECT_TRUE(world.ReturnToMainMenu(&commands));
  EXPECT_EQ(commands.m_aRun, std::vector<std::string>{"fe_main"});
}

TEST_F(UIWorldTest, StepsFromTheOverviewAndWithoutChapters) {
  m_spWorld->Load();
  // Stepping back from the overview leads to the first chapter, not to a view of -1.
  ASSERT_TRUE(m_spWorld->StepChapter(-1));
  EXPECT_EQ(m_spWorld->GetView(), 1);

  // The chapters are detached before a second world is created, because the first has already
  // built its pages from them.
  for (const char* name : {"chapter_1", "chapter_2", "chapter_3"}) GetChaptersNode().DetachChild(name);
  TSmartPtr<UIWorld> empty = UIWorld::Create(m_App);
  empty->Load();
  EXPECT_TRUE(empty->GetPages().IsEmpty());
  EXPECT_FALSE(empty->StepChapter(1)) << "asks for the overview, which it shows";
  EXPECT_EQ(empty->GetView(), 0);
}

TEST_F(UIWorldTest, HalfwayTheGlideCameraStandsBetweenTheTwo) {
  m_spWorld->Load();
  Quads([&] { m_spWorld->Draw(m_Draw); });
  const Vec3 from = m_spWorld->GetSceneCamera()->m_Spatial.GetWorldPosition();
  ASSERT_TRUE(m_spWorld->ShowView(2));
  const Vec3 to = m_spWorld->GetGlideEnd()->m_Spatial.GetWorldPosition();
  EXPECT_NEAR(to.x, 41.0f, 1e-4f) << "the second shaft's camera";
  // Half the steps give a progress of 0.5, and the easing 0.5 * 0.5 * (3 - 2 * 0.5) is again 0.5,
  // so the camera should be at the midpoint of the two eyes. Both ends were read before ticking,
  // as the glide drops them when it finishes.
  Tick(15);
  ASSERT_NEAR(m_spWorld->GetGlideProgress(), 0.5f, 1e-6f);
  const Vec3 at = m_spWorld->GetGlideCamera()->m_Spatial.GetWorldPosition();
  const float progress = m_spWorld->GetGlideProgress();
  const float t = progress * progress * (3.0f - 2.0f * progress);
  EXPECT_NEAR(at.x, from.x + (to.x - from.x) * t, 1e-5f);
  EXPECT_NEAR(at.y, from.y + (to.y - from.y) * t, 1e-5f);
  EXPECT_NEAR(at.z, from.z + (to.z - from.z) * t, 1e-5f);
}

TEST_F(UIWorldTest, ShaftsStandApartWithEmittersOnTheirMarkedNodes) {
  // Taken before Load, so that the four new emitters, two on each of the two models, can be told
  // from those already there.
  const u32 before = EmitterCount();
  m_spWorld->Load();
  const TArray<TSmartPtr<CChapterShaft>>& shafts = m_spWorld->GetShafts();
  ASSERT_EQ(shafts.GetCount(), 3u);
  EXPECT_FALSE(shafts[2]->GetModel());
  Quads([&] { m_spWorld->Draw(m_Draw); });
  // Weak pointers, so that the test itself does not keep the emitters alive and can see them
  // vanish with the world.
  std::vector<TWeakPtr<CParticleEmitterInstance>> weak;
  for (u32 i = 0; i < 2; ++i) {
    CSGGroup* model = shafts[i]->GetModel();
    ASSERT_TRUE(model);
    EXPECT_NEAR(model->GetSpatial()->GetWorldPosition().x, 24.0f + 17.0f * static_cast<float>(i), 1e-5f);
    ASSERT_EQ(shafts[i]->GetEmitters().GetCount(), 2u) << "PFX_vent and PFX_spark";
    for (const TSmartPtr<CParticleEmitterInstance>& e : shafts[i]->GetEmitters()) {
      EXPECT_NE(e->m_uFlags & CParticleEmitterInstance::kNeverCulled, 0u);
      weak.emplace_back(e.Get());
    }
  }
  EXPECT_EQ(EmitterCount(), before + 4);

  // Expiring sets the countdown to 0 and renewing sets it back to the emitter's 2 seconds. After a
  // second expiry a plain update must lift it above 0 again, without a call to RenewEmitters.
  m_spWorld->ExpireEmitters();
  for (const auto& e : weak) EXPECT_EQ(e->m_fCountdown, 0.0f);
  m_spWorld->RenewEmitters();
  for (const auto& e : weak) EXPECT_EQ(e->m_fCountdown, 2.0f);
  m_spWorld->ExpireEmitters();
  Tick();
  for (const auto& e : weak) EXPECT_GT(e->m_fCountdown, 0.0f) << "every update re-arms";

  // Releasing the world must take its own emitters out of the manager and leave the count where it
  // began.
  m_spWorld.Reset();
  EXPECT_EQ(EmitterCount(), before);
  for (const auto& e : weak) EXPECT_FALSE(e.Get());
}

TEST_F(UIWorldTest, EachPageHangsAtItsShaftsProjection) {
  // The size is set before Load and the draw, and matches the viewport handed to GLM below; a
  // different one would shift the expected pixels.
  m_OptionsPlatform.SetScreenWidth(1024);
  m_OptionsPlatform.SetScreenHeight(768);
  m_spWorld->Load();
  ASSERT_TRUE(m_spWorld->ShowView(1));
  Tick(30);
  Quads([&] { m_spWorld->Draw(m_Draw); });
  // The matrices the camera hands the device, as the scene pass had them.
  CSGCamera* camera = m_spWorld->GetCurrentCamera();
  camera->Apply();
  const glm::mat4 view = ToGlm(Device().m_View);
  const glm::mat4 projection = ToGlm(Device().m_Projection);
  // Both modelled shafts are checked although view 1 shows the first page alone: a page's point is
  // kept up to date while it is hidden.
  for (u32 i = 0; i < 2; ++i) {
    const Vec3 at = m_spWorld->GetShafts()[i]->GetModel()->GetSpatial()->GetWorldPosition();
    const glm::vec3 p = glm::project(glm::vec3(at.x, at.y, at.z), view, projection, glm::vec4(0, 0, 1024, 768));
    // GL's window rows run up the screen, the pages' pixels down it.
    const Vec2& point = m_spWorld->GetPages()[i]->GetShaftPoint();
    EXPECT_NEAR(point.x, p.x, 0.01f) << i;
    EXPECT_NEAR(point.y, 768.0f - p.y, 0.01f) << i;
  }
  EXPECT_EQ(m_spWorld->GetPages()[2]->GetShaftPoint(), (Vec2{512, 0})) << "no model: the top centre";
}

TEST_F(UIWorldTest, TheFreeCameraTakesKeysTouchesAndTheWheelWhileOn) {
  m_spWorld->Load();
  UIWorld& world = *m_spWorld;
  ASSERT_TRUE(world.ShowView(1));
  Tick(30);
  Event_Key toggle;
  toggle.m_uiCode = UIWorld::kFreeCameraKey;
  toggle.m_uiFlags = Event_Key::kFlagDown;
  STouchEvent drag;
  drag.m_uiState = kTouchMoved;
  drag.m_iDeltaX = 100;
  // With the free camera off, wheel, drag and ordinary key are all refused, so the caller can pass
  // them on.
  EXPECT_FALSE(world.FreeCameraWheel(3));
  EXPECT_FALSE(world.FreeCameraTouch(drag));
  EXPECT_FALSE(world.FreeCameraKey(Key(20)));
  // For the toggle key the answer is the new state: true here as it switches on, false at the
  // second press below.
  ASSERT_TRUE(world.FreeCameraKey(toggle));
  EXPECT_TRUE(world.IsFreeCameraOn());
  CUICameraFree& free = *world.GetFreeCamera();
  CSGCamera& scene = *world.GetSceneCamera();
  EXPECT_EQ(free.m_fFov, scene.m_fFov);
  EXPECT_EQ(free.m_fAspect, scene.m_fAspect);
  // The scene camera's eye, looking where it looks (along -z).
  const Vec3 eye = scene.m_Spatial.GetWorldPosition();
  EXPECT_NEAR(free.m_vEye.x, eye.x, 1e-4f);
  EXPECT_NEAR(free.m_vEye.z, eye.z, 1e-4f);
  EXPECT_NEAR(free.m_vView.z, -1.0f, 1e-4f);
  EXPECT_TRUE(world.FreeCameraKey(Key(20))) << "every key while on";
  const i32 highlight = world.GetPages()[0]->GetHighlight();
  // The pages get no keys while the free camera is on, so the highlight must stay where it was.
  EXPECT_FALSE(world.OnAction(Key(20), m_Context));
  EXPECT_EQ(world.GetPages()[0]->GetHighlight(), highlight);
  const float yaw = free.m_fYaw;
  EXPECT_TRUE(world.FreeCameraTouch(drag));
  EXPECT_NE(free.m_fYaw, yaw) << "a drag turns it";
  EXPECT_TRUE(world.FreeCameraWheel(3));
  const std::vector<Quad> drawn = Quads([&] { world.Draw(m_Draw); });
  EXPECT_EQ(std::u16string(Draw2D().GetTextBuilder().GetText()), u"FREECAM");
  EXPECT_EQ(Draw2D().m_uColor0, 0xFF00FFFFu);
  EXPECT_EQ(Draw2D().m_iAlign, 2);
  // Right-aligned at the top right corner, 10 in and 5 down.
  const std::vector<SDrawnText> texts = m_Text.Texts(drawn);
  const SDrawnText* label = CGlyphText::FindText(texts, u"FREECAM");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->m_uColor, 0xFF00FFFFu);
  EXPECT_NEAR(label->Right(), 1024.0f - 10.0f, 4.0f);
  EXPECT_NEAR(label->m_First.y, 5.0f, 4.0f);
  // Taps still reach the chapter page.
  ASSERT_FALSE(world.GetPages()[0]->GetFloors().IsEmpty());
  // The middle of the first floor's button. The tap there must move the highlight to row 0 even
  // though the free camera is still on.
  const Rect floor = world.GetPages()[0]->GetFloors()[0].m_Button.m_Rect;
  const Vec2 c{floor.x + floor.width * 0.5f, floor.y + floor.height * 0.5f};
  Touch(c, c, false);
  EXPECT_TRUE(world.OnTap(m_Context));
  EXPECT_EQ(world.GetPages()[0]->GetHighlight(), 0);
  ASSERT_FALSE(world.FreeCameraKey(toggle));
  EXPECT_FALSE(world.IsFreeCameraOn());
  EXPECT_FALSE(world.FreeCameraTouch(drag));
}

TEST_F(UIWorldTest, AResetWithoutHeightKeepsTheAspectButResetsThePages) {
  m_spWorld->Load();
  // Opened first, so that the empty floor lists below are the work of the reset.
  for (const TSmartPtr<UIChapterPage>& page : m_spWorld->GetPages()) Open(*page);
  const float aspect = m_spWorld->GetSceneCamera()->m_fAspect;
  // A height of 0 gives no ratio to compute, so the aspect stays as it was while the pages are
  // still reset. The next call has 1000 / 500 and yields 2.
  m_spWorld->ResetScreen(Rect{0, 0, 1024, 0});
  EXPECT_EQ(m_spWorld->GetSceneCamera()->m_fAspect, aspect);
  for (const TSmartPtr<UIChapterPage>& page : m_spWorld->GetPages()) EXPECT_TRUE(page->GetFloors().IsEmpty());
  m_spWorld->ResetScreen(Rect{0, 0, 1000, 500});
  EXPECT_EQ(m_spWorld->GetSceneCamera()->m_fAspect, 2.0f);
  // The shafts' cameras take the same shape, so a glide lands unstretched.
  for (u32 i = 0; i < 2; ++i) {
    const CSGCamera* camera =
        static_cast<CSGCamera*>(SG::FindByType(m_spWorld->GetShafts()[i]->GetModel(), &CSGCamera::ms_RTTI));
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->m_fAspect, 2.0f) << i;
  }
}

TEST_F(UIWorldTest, TheBackgroundTilesWrapWithTheOffset) {
  // A tile is drawn at twice the texture's size, so 128 x 64 becomes 256 x 128.
  SetResource(m_App.Path("game.ui.background"), "img", new CSizedTexture(128, 64));
  m_spWorld->Load();
  ASSERT_TRUE(m_spWorld->GetBackgroundTexture());
  // The offset wraps by one tile and keeps its sign, then shifts the start at (-256, -128). For
  // 300 the remainder is 44, giving -212; -50 stays -50, giving -178; a whole tile gives no shift.
  const struct {
    Vec2 offset, first;
  } cases[] = {{{0, 0}, {-256, -128}}, {{256, 128}, {-256, -128}}, {{300, -50}, {-212, -178}}};
  for (const auto& c : cases) {
    m_spWorld->SetBackgroundOffset(c.offset);
    const std::vector<Quad> quads = Quads([&] { m_spWorld->DrawBackground(Draw2D(), 1.0f); });
    // The twenty tiles from the first; the drawer drops those wholly off
    // the screen.
    std::vector<std::pair<float, float>> expected;
    for (int r = 0; r < 4; ++r) {
      for (int col = 0; col < 5; ++col) {
        const float x = c.first.x + 256.0f * static_cast<float>(col);
        const float y = c.first.y + 128.0f * static_cast<float>(r);
        // A tile that just touches the edge counts as off the screen. Without an offset the first
        // column ends at x 0 and the first row at y 0, leaving 4 x 3 tiles; with (300, -50) all
        // five columns remain and the first row is dropped, leaving 15.
        if (x + 256.0f > 0.0f && x < 1024.0f && y + 128.0f > 0.0f && y < 768.0f) expected.emplace_back(x, y);
      }
    }
    std::vector<std::pair<float, float>> drawn;
    for (const Quad& q : quads) {
      const Rect b = Bounds(q);
      EXPECT_NEAR(b.width, 256.0f, 1e-3f);
      EXPECT_NEAR(b.height, 128.0f, 1e-3f);
      drawn.emplace_back(b.x, b.y);
    }
    // Compares the order too, row by row from the left. Exact equality works because the positions
    // are whole numbers.
    EXPECT_EQ(drawn, expected) << c.offset.x << ", " << c.offset.y;
  }
  // This world is never loaded, so it has no texture to draw although the database now names one.
  TSmartPtr<UIWorld> bare = UIWorld::Create(m_App);
  EXPECT_TRUE(Quads([&] { bare->DrawBackground(Draw2D(), 1.0f); }).empty());
}

}  // namespace
}  // namespace vost::test
