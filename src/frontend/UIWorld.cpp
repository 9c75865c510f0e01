/*
 * Draws and steers the front end's world: a main scene plus one shaft scene and one page per
 * chapter, over a tiled background. Load fills them; ShowView starts a camera glide, Update
 * advances it, and GetDrawCamera picks the camera that follows from it. Shafts and pages share an
 * index: view v is index v - 1, and views below 1 are the main scene. Within Draw, data runs both
 * ways: the shown page sets the background offset, and the scene pass hands projected shaft points
 * back to the pages. The free camera, when on, replaces the drawn view and takes input before the
 * pages.
 */
#include "frontend/UIWorld.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "cameras/UICameraFree.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "frontend/ChapterShaft.h"
#include "frontend/UIChapterPage.h"
#include "frontend/UIContext.h"
#include "frontend/UIEffect.h"
#include "frontend/UIOperations.h"
#include "frontend/UISetup.h"
#include "particles/ParticleEmitterInstance.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGLookup.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/WorldRenderEnv.h"
#include "social/ChapterBoards.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

constexpr const char* kSource = "src/frontend/UIWorld.cpp";
constexpr const char* kFunction = "Draw";

// "FREECAM" in opaque yellow, 0xAABBGGRR.
constexpr u32 kFreeCameraColour = 0xFF00FFFFu;

// The scene's light when "/game.ui.world" gives none: from above, to the
// right and in front, warm, over a cool shade that keeps the faces turned
// away readable.
const Vec3 kLightDirection{0.35f, 0.8f, 0.5f};
const Color4 kLightColour{1.0f, 1.0f, 0.95f, 0.88f};
const Color4 kShadowColour{1.0f, 0.32f, 0.36f, 0.42f};

// A null scene gives null, so a shaft's model can be passed straight in. The static cast relies on
// the search matching by CSGCamera's type.
CSGCamera* FirstCamera(CSGObject* scene) {
  return scene ? static_cast<CSGCamera*>(SG::FindByType(scene, &CSGCamera::ms_RTTI)) : nullptr;
}

}  // namespace

TSmartPtr<UIWorld> UIWorld::Create(IGameServices& services) {
  return TSmartPtr<UIWorld>(new (std::nothrow) UIWorld(services));
}

UIWorld::UIWorld(IGameServices& services)
    : m_Services(services),
      m_spFreeCamera(new (std::nothrow) CUICameraFree(&services)),
      m_spRenderEnv(new (std::nothrow) CWorldRenderEnv()),
      m_spShaderEnv(new (std::nothrow) CASInstanceEnv()) {
  // LoadLighting changes the render environment in place and never replaces it, so this link, made
  // once, serves every later reload.
  if (m_spShaderEnv) m_spShaderEnv->m_wpRenderEnv = m_spRenderEnv.Get();
  m_CullContext.m_SubmitRef = m_spShaderEnv.Get();
  // Sets up lighting before any world node is at hand; Load calls it again with the real one.
  LoadLighting(CDBNodePtr());
}

// The members go in reverse order of declaration: the pages first, the
// shafts (which unlink their emitters) before the scenes their emitters
// follow.
UIWorld::~UIWorld() = default;

// --- Loading ---------------------------------------------------------------------------------

void UIWorld::Load() {
  CEngineGameApp* app = m_Services.GetEngineApp();
  if (!app) return;
  const CDBNodePtr world = GetDBNode(app, "/game.ui.world");
  // Resources are loaded before the objects "main" and "foreground" are fetched from the node.
  if (world) world.LoadResources(app->GetFactoryContext(), 0);
  LoadLighting(world);
  m_spMainScene = GetDBObject<CSGGroup>(world, CDBURL("main"));
  m_spForeground = GetDBObject<CSGGroup>(world, CDBURL("foreground"));
  m_spSceneCamera = FirstCamera(m_spMainScene.Get());
  m_spCurrentCamera = m_spSceneCamera;
  m_spGlideCamera = new (std::nothrow) CSGCamera();

  // Cleared first, so a second Load replaces the chapters instead of adding them twice.
  m_aShafts.Clear();
  m_aPages.Clear();
  i32 index = 0;
  for (CDB_chapter_def* chapter : CollectChapterDefs(GetChaptersNode())) {
    TSmartPtr<CChapterShaft> shaft(new (std::nothrow) CChapterShaft(m_Services, chapter, index++));
    TSmartPtr<UIChapterPage> page(new (std::nothrow) UIChapterPage(m_Services, chapter, this));
    // Shafts and pages stay paired by index, so neither is kept alone.
    if (!shaft || !page) continue;
    m_aShafts.Append(shaft);
    m_aPages.Append(page);
  }
  // Comes after the loop because SetAspect walks the shafts; earlier, their cameras would be
  // missed.
  if (CPlatform* platform = CPlatform::Get()) SetAspect(platform->GetScreenAspect());

  const CDBNodePtr background = GetDBNode(app, "/game.ui.background");
  if (background) background.LoadResources(app->GetFactoryContext(), 0);
  m_spBackground = background ? KindCast<CTexture>(background.GetResourceByURL(CDBURL("img"))) : nullptr;
}

void UIWorld::LoadLighting(const CDBNodePtr& world) {
  CWorldRenderEnv* env = m_spRenderEnv.Get();
  if (!env) return;
  env->m_vLightDirection = CDBNode::GetVec3ByURL(world, CDBURL("light_direction"), kLightDirection);
  env->m_LightColour = CDBNode::GetColor4ByURL(world, CDBURL("light_colour"), kLightColour);
  env->m_ShadowColour = CDBNode::GetColor4ByURL(world, CDBURL("shadow_colour"), kShadowColour);
  // The shaders take a unit vector; none at all falls back to the
  // environment's own.
  const float length = env->m_vLightDirection.Length();
  // Near-zero vectors are left alone to avoid dividing by almost nothing. The default direction
  // has length about 1.006, so it is scaled too, to roughly (0.348, 0.795, 0.497).
  if (length > 0.001f) env->m_vLightDirection = env->m_vLightDirection * (1.0f / length);
  env->EnsureLightDirection();
}

// The shafts' cameras take the screen's shape as the overview's does: a
// glide between cameras of two shapes would stretch the scene as it lands.
void UIWorld::SetAspect(float aspect) {
  if (m_spSceneCamera) m_spSceneCamera->SetAspect(aspect);
  for (const TSmartPtr<CChapterShaft>& shaft : m_aShafts) {
    if (CSGCamera* camera = FirstCamera(shaft->GetModel())) camera->SetAspect(aspect);
  }
}

// --- Views -----------------------------------------------------------------------------------

bool UIWorld::ShowView(i32 view) {
  // A running glide blocks any new view, so its start and end cameras are not swapped halfway.
  if (m_fGlideProgress < 1.0f || view == m_iView) return false;
  CSGCamera* target = nullptr;
  if (view < 1) {
    target = FirstCamera(m_spMainScene.Get());
  } else {
    const u32 i = static_cast<u32>(view - 1);
    // With 3 shafts, view 3 is index 2 and passes, while view 4 is index 3 and is refused. The
    // page lookup further down has no check of its own: it relies on shafts and pages being equal
    // in number.
    if (i >= m_aShafts.GetCount()) return false;
    target = FirstCamera(m_aShafts[i]->GetModel());
  }
  // The last refusal comes before any member changes, so false leaves the view, the pages and the
  // cameras as they were.
  if (m_spCurrentCamera.Get() == target) return false;
  m_spGlideStart = m_spCurrentCamera;
  m_spGlideEnd = target;
  // The target becomes current at once, but GetDrawCamera uses the glide camera until the progress
  // reaches 1.
  m_spCurrentCamera = target;
  m_fGlideProgress = 0.0f;
  // Hides every page first, so at most one is shown afterwards, and none in the main view.
  for (const TSmartPtr<UIChapterPage>& page : m_aPages) page->Show(false);
  if (view >= 1) m_aPages[static_cast<u32>(view - 1)]->Show(true);
  m_iView = view;
  return true;
}

bool UIWorld::StepChapter(i32 delta) {
  if (m_fGlideProgress < 1.0f) return false;
  const i32 pages = static_cast<i32>(m_aPages.GetCount());
  // Clamped to the chapters, so stepping does not lead back to the main scene while pages exist.
  // With 5 pages, view 5 and delta 1 stay at 5, which ShowView refuses as already shown; from view
  // 0, delta -1 gives 1, the first chapter.
  const i32 target = pages == 0 ? 0 : std::min(std::max(m_iView + delta, 1), pages);
  return ShowView(target);
}

// Leaves the view itself unchanged and passes the request to the operations. True means no glide
// stood in the way, even when the operations are null.
bool UIWorld::ReturnToMainMenu(IUIOperations* operations) {
  if (m_fGlideProgress < 1.0f) return false;
  if (operations) operations->ShowMain();
  return true;
}

// --- Effects ---------------------------------------------------------------------------------

void UIWorld::RenewEmitters() {
  for (const TSmartPtr<CChapterShaft>& shaft : m_aShafts) {
    for (const TSmartPtr<CParticleEmitterInstance>& emitter : shaft->GetEmitters()) emitter->InitLifeTime();
  }
}

// Update calls InitLifeTime on these same emitters, so the next Update follows this reset with a
// fresh start.
void UIWorld::ExpireEmitters() {
  for (const TSmartPtr<CChapterShaft>& shaft : m_aShafts) {
    for (const TSmartPtr<CParticleEmitterInstance>& emitter : shaft->GetEmitters()) emitter->ResetLifeTime();
  }
}

// --- Free camera -----------------------------------------------------------------------------

bool UIWorld::FreeCameraTouch(const STouchEvent& event) {
  if (!m_bFreeCameraOn || !m_spFreeCamera) return false;
  m_spFreeCamera->OnTouch(event);
  return true;
}

bool UIWorld::FreeCameraKey(const Event_Key& event) {
  if (event.m_uiCode == kFreeCameraKey && (event.m_uiFlags & Event_Key::kFlagDown) != 0) {
    if (m_bFreeCameraOn) {
      // The press that turns the mode off returns false below, so the caller may pass it on; the
      // press that turns it on also reaches the free camera's OnKey.
      m_bFreeCameraOn = false;
    } else {
      // Turns on only when the camera exists, which the unchecked OnKey call below depends on. The
      // starting pose is the main scene's camera, even while a chapter is shown.
      m_bFreeCameraOn = m_spFreeCamera != nullptr;
      if (m_spFreeCamera && m_spSceneCamera) m_spFreeCamera->CopyFrom(*m_spSceneCamera);
    }
  }
  if (!m_bFreeCameraOn) return false;
  m_spFreeCamera->OnKey(event);
  return true;
}

bool UIWorld::FreeCameraWheel(i32 delta) {
  if (!m_bFreeCameraOn || !m_spFreeCamera) return false;
  m_spFreeCamera->Dolly(delta);
  return true;
}

// --- Page operations -------------------------------------------------------------------------

void UIWorld::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  if (m_spMainScene) m_spMainScene->Animate(dt);
  for (const TSmartPtr<CChapterShaft>& shaft : m_aShafts) {
    if (CSGGroup* model = shaft->GetModel()) model->Animate(dt);
    for (const TSmartPtr<CParticleEmitterInstance>& emitter : shaft->GetEmitters()) emitter->InitLifeTime();
  }
  for (const TSmartPtr<UIChapterPage>& page : m_aPages) page->Update(context);
  // Runs after the scenes have animated, so the blend reads the two cameras as they stand this
  // frame.
  if (m_fGlideProgress < 1.0f) {
    m_fGlideProgress += kGlideRate * dt;
    if (m_spGlideStart && m_spGlideEnd && m_spGlideCamera) {
      m_spGlideCamera->BlendCameras(*m_spGlideStart, *m_spGlideEnd, CUIEffect_Smooth(), m_fGlideProgress);
    }
    if (m_fGlideProgress >= 1.0f) {
      m_fGlideProgress = 1.0f;
      // The end cameras are held just for the glide; from here on the current camera, already the
      // target, is drawn.
      m_spGlideStart.Reset();
      m_spGlideEnd.Reset();
    }
  }
  if (m_spFreeCamera) m_spFreeCamera->Animate(dt);
  if (CParticleManager* particles = m_Services.GetParticleManager()) particles->Update(dt);
}

// Can return null, in which case Draw leaves out the scene pass but still draws the background and
// pages.
CSGCamera* UIWorld::GetDrawCamera() const {
  if (m_bFreeCameraOn) return m_spFreeCamera.Get();
  return m_fGlideProgress >= 1.0f ? m_spCurrentCamera.Get() : m_spGlideCamera.Get();
}

void UIWorld::Draw(SUIDrawContext& context) {
  CDraw2D* draw = context.m_pDraw;
  if (!draw) return;
  for (const TSmartPtr<UIChapterPage>& page : m_aPages) {
    // The shaft point was projected by an earlier DrawScene, so the background trails the scene by
    // a frame. With no page shown, x keeps the camera-based value DrawScene left and y the last
    // page's slider value.
    if (page->IsShown()) m_vBackgroundOffset = Vec2{page->GetShaftPoint().x, page->GetListArea().m_Slider.GetValue()};
  }
  DrawBackground(*draw, 1.0f);
  for (const TSmartPtr<UIChapterPage>& page : m_aPages) page->Draw(context);
  // The 2D drawing is closed around the scene pass and reopened after it. Overlays therefore land
  // on top of the scene and see this frame's shaft points, whereas the pages' Draw above saw the
  // previous ones.
  draw->DrawEnd(kSource, kFunction, __LINE__, 0);
  if (CSGCamera* camera = GetDrawCamera()) DrawScene(camera);
  draw->DrawBegin(kSource, kFunction, __LINE__);
  for (const TSmartPtr<UIChapterPage>& page : m_aPages) page->DrawOverlay(context);
  draw->m_iAlign = kAlignRight;
  draw->SetDefaultFont();
  draw->m_uColor0 = kFreeCameraColour;
  if (m_bFreeCameraOn) {
    const Rect& v = draw->m_rcView;
    // Right-aligned, 10 units in from the edge: a view at x 0 and 1024 wide puts the text at 1014.
    draw->GetTextBuilder().Start("FREECAM").Write(v.x + v.width - 10.0f, v.y + 5.0f, 0);
  }
}

void UIWorld::DrawScene(CSGCamera* camera) {
  camera->Apply();
  m_vBackgroundOffset.x = camera->m_Spatial.GetWorldPosition().x * UIScale::Float(300.0f);
  CParticleManager* particles = m_Services.GetParticleManager();
  if (particles) particles->SetCamera(camera);
  if (m_spMainScene) m_spMainScene->CullFromRoot(camera, &m_CullContext);
  const u32 shafts = m_aShafts.GetCount();
  for (u32 i = 0; i < shafts; ++i) {
    Vec2 point;
    // When the projection fails, the page keeps its last point.
    if (m_aShafts[i]->CullAndProject(camera, point, &m_CullContext) && i < m_aPages.GetCount()) {
      m_aPages[i]->SetShaftPoint(point);
    }
  }
  CRenderDevice* device = CRenderDevice::Get();
  // Flushed before the foreground is culled, so the foreground is drawn after the main scene and
  // shafts, not mixed in with them. Particles follow both.
  if (device) device->FlushQueues(0);
  if (m_spForeground) {
    m_spForeground->CullFromRoot(camera, &m_CullContext);
    if (device) device->FlushQueues(0);
  }
  if (particles) particles->Render(&m_CullContext);
  if (device) {
    device->FlushQueues(0);
    device->FlushQueue2(0);
  }
}

void UIWorld::DrawBackground(CDraw2D& draw, float alpha) {
  CTexture* texture = m_spBackground.Get();
  if (!texture) return;
  const float tw = kBackgroundScale * static_cast<float>(texture->GetWidth());
  const float th = kBackgroundScale * static_cast<float>(texture->GetHeight());
  // An empty texture would make the tile size zero and fmod return NaN.
  if (tw < 0.0001f || th < 0.0001f) return;
  // fmod keeps the sign of the offset, so the start lies between -2 * tw and 0. With tw 256,
  // offset 300 gives 44 - 256 = -212 and offset -300 gives -44 - 256 = -300. The row and column
  // counts must cover the screen plus up to two tiles each way.
  const float x0 = std::fmod(m_vBackgroundOffset.x, tw) - tw;
  const float y0 = std::fmod(m_vBackgroundOffset.y, th) - th;
  draw.m_uColor0 = PackWhite(alpha);
  draw.m_iAlign = 0;
  // The uniform scale is shared drawing state, so it is put back after the tiles; colour and
  // alignment are left changed.
  const float scale = draw.m_fUniformScale;
  draw.m_fUniformScale = kBackgroundScale;
  for (i32 r = 0; r < kBackgroundRows; ++r) {
    for (i32 c = 0; c < kBackgroundColumns; ++c) {
      draw.DrawTexture(Vec2{x0 + static_cast<float>(c) * tw, y0 + static_cast<float>(r) * th}, texture, kTileScaled);
    }
  }
  draw.m_fUniformScale = scale;
}

bool UIWorld::OnTap(SUIInputContext& context) {
  for (const TSmartPtr<UIChapterPage>& page : m_aPages) {
    if (page->OnTap(context)) return true;
  }
  return false;
}

void UIWorld::OnRelease(const STouchEvent* event) {
  // Unlike a tap, a release goes to every page, with no early stop.
  for (const TSmartPtr<UIChapterPage>& page : m_aPages) page->OnRelease(event);
}

bool UIWorld::OnAction(const Event_Key& event, SUIInputContext& context) {
  // While the free camera is on, actions do not reach the pages.
  if (m_bFreeCameraOn) return false;
  for (const TSmartPtr<UIChapterPage>& page : m_aPages) {
    if (page->OnAction(event, context)) return true;
  }
  return false;
}

bool UIWorld::OnBack(SUIInputContext& context) {
  for (const TSmartPtr<UIChapterPage>& page : m_aPages) {
    if (page->OnBack(context)) return true;
  }
  return false;
}

void UIWorld::Reset(const Event_PlatformD*) {
  const CDraw2D* draw = m_Services.GetDraw2D();
  // Without a drawer the empty rectangle has height 0, so the aspect is kept and the pages are
  // still reset.
  ResetScreen(draw ? draw->m_rcView : Rect{});
}

void UIWorld::ResetScreen(const Rect& screen) {
  // A 1024 by 768 screen gives about 1.333; the height check prevents a division by zero.
  if (screen.height > 0.0001f) SetAspect(screen.width / screen.height);
  for (const TSmartPtr<UIChapterPage>& page : m_aPages) page->Reset(nullptr);
}

}  // namespace vost
