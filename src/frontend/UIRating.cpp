/*
 * Shows a row of stars, each an animated scene with its own camera, clips, particle manager and
 * two effects. InitStar loads the scene and registers its clips in m_aEvents; state changes then
 * go through SetStarState to PlayOnly, which keeps one clip running. When a clip ends, the
 * listener just notes the follow-up in m_iNextClip and Update starts it. Draw assigns the cells,
 * and DrawStar renders each scene with its projection centred on its cell. Losses wait in
 * m_aPendingLosses and are taken newest first.
 */
#include "frontend/UIRating.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "foundation/FourCC.h"
#include "frontend/UIInputHelpers.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "render/RenderDevice.h"
#include "render/ShaderManager.h"
#include "scenegraph/RenderMaterial.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGLookup.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"
#include "shaders/AppRenderMaterialArray.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

// The game's default shader, which the stars are drawn with.
constexpr u32 kStarShader = FourCC("ALPa");

constexpr const char* kSource = "UIRating.cpp";
constexpr const char* kFunction = "Draw";

// The stars' scenes are small and close.
constexpr float kNear = 0.1f;
constexpr float kFar = 50.0f;
// Ten units from the origin that DrawStar points the camera at, between kNear and kFar.
const Vec3 kEye{0.0f, 0.0f, 10.0f};

/// The clips a star registers: name, the clip after it, the clip of a loss.
constexpr const char* kEvents[UIRating::kEventCount][3] = {
    {"Anim_Inactive", "", "Anim_LostInactive"},
    {"Anim_Active", "", "Anim_LostActive"},
    {"Anim_Filled", "Anim_FilledLoop", "Anim_LostFilled"},
    {"Anim_Lost", "Anim_LostLoop", ""},
    {"Anim_FilledLoop", "", "Anim_LostFilled"},
    {"Anim_LostLoop", "", ""},
    {"Anim_LostFilled", "", ""},
    {"Anim_LostActive", "", ""},
    {"Anim_LostInactive", "", ""},
};

/// The first star's test keys: 'a' to 'd' are its states 0 to 3.
constexpr u16 kFirstStateKey = 'a';

/// The clip's index; -1 without an animation node or such a clip.
i32 FindClip(const CSGAnimation* animation, const String& name) {
  return animation && !name.IsEmpty() ? animation->FindClip(name.GetCStr()) : -1;
}

}  // namespace

void UIRatingClipListener::OnClipFinished(CSGAnimClip* clip) {
  if (!clip || !m_pOwner || m_uStar >= UIRating::kStarCount) return;
  UIRating::SStar& star = m_pOwner->m_aStars[m_uStar];
  // The finished clip is matched by name to its row. When "Anim_Filled" ends, its row names
  // "Anim_FilledLoop", so that clip's index is noted; a row without a follow-up leaves m_iNextClip
  // alone.
  for (const UIRatingAnimEvent& event : star.m_aEvents) {
    if (!(event.m_sName == clip->m_strName)) continue;
    // Started after the animation's update, which is still walking its
    // clips now.
    if (!event.m_sNext.IsEmpty()) star.m_iNextClip = FindClip(star.m_pAnimation, event.m_sNext);
    return;
  }
}

void UIRatingFX::Create(CEngineGameApp* app, const char* path, const Vec3& position, CParticleManager* particles) {
  // Releasing first means that a failure further down leaves an empty effect, on which Play and
  // Update do nothing.
  Release();
  const CDBNodePtr definition = GetDBNode(app, path);
  const CDBNodePtr instance = definition ? definition.ResolveChild("instance") : CDBNodePtr();
  if (!KindCast<CDBGameFX_Sequence>(instance.Get())) return;
  // Each star plays a clone, because position, particle manager and progress are set per instance
  // and the node in the database is shared.
  const TSmartPtr<CDBNode> copy = instance.GetNode()->Clone();
  m_spInstance = TSmartPtr<CDBGameFX_Sequence>(KindCast<CDBGameFX_Sequence>(copy.Get()));
  if (!m_spInstance) return;
  m_spInstance->SetDefinition(definition);
  m_spInstance->SetOwner(nullptr);
  m_spInstance->SetKeep(false);
  m_spInstance->SetPosition(position);
  m_spInstance->SetParticleManager(particles);
}

void UIRatingFX::Play() {
  if (!m_spInstance) return;
  m_spInstance->Restart();
  m_bActive = true;
}

void UIRatingFX::Update(float dt) {
  if (!m_bActive || !m_spInstance) return;
  m_spInstance->Update(dt);
  // A finished effect stops being updated but keeps its instance, so Play can restart it.
  if (m_spInstance->IsDone()) m_bActive = false;
}

void UIRatingFX::Release() {
  m_spInstance.Reset();
  m_bActive = false;
}

TSmartPtr<UIRating> UIRating::Create(IGameServices& services) {
  TSmartPtr<UIRating> rating(new (std::nothrow) UIRating(&services));
  if (rating) {
    for (u32 i = 0; i < kStarCount; ++i) rating->InitStar(i);
  }
  return rating;
}

UIRating::UIRating(IGameServices* services) : m_pServices(services) {}

UIRating::~UIRating() {
  // The clips hold their listener weakly, so it may go before its scene.
  // The particle manager goes first: it unlinks the effects' emitters
  // without destroying them, and the effects release them after.
  for (SStar& star : m_aStars) {
    star.m_pParticles.reset();
    star.m_EventsNode = CDBNodePtr();
    star.m_spListener.Reset();
    star.m_GainFX.Release();
    star.m_LostFX.Release();
    star.m_aEvents.Clear();
    // Points into the scene, so it is cleared before the scene is let go.
    star.m_pAnimation = nullptr;
    star.m_spCamera.Reset();
    star.m_spScene.Reset();
  }
}

// Each early return leaves a star that the other methods accept. Without the root node or the
// scene it has no clips and no effects, and without an animation node SetStarState answers false
// for it.
void UIRating::InitStar(u32 index) {
  SStar& star = m_aStars[index];
  star.m_spListener = new (std::nothrow) UIRatingClipListener(this, index);
  star.m_pParticles.reset(new (std::nothrow) CParticleManager());
  if (star.m_pParticles) star.m_pParticles->LoadMaterials();
  CEngineGameApp* app = m_pServices ? m_pServices->GetEngineApp() : nullptr;
  const CDBNodePtr root = GetDBNode(app, kPath);
  if (!root) return;
  root.LoadResources(m_pServices ? m_pServices->GetFactoryContext() : nullptr, 0);
  star.m_EventsNode = root.ResolveURL(CDBURL("anim_events"));
  const CDBURL nuke("nuke");
  const CDBNodePtr scene = root.ResolveURL(nuke);
  // The engine's copy reads a loaded scene only.
  if (scene && !scene.IsResourceLoaded()) scene.LoadResources(app ? app->GetFactoryContext() : nullptr, 0);
  star.m_spScene = GetDBObject<CSGGroup>(root, nuke);
  CSGGroup* group = star.m_spScene.Get();
  if (!group) return;
  star.m_spCamera = static_cast<CSGCamera*>(SG::FindByType(group, &CSGCamera::ms_RTTI));
  if (CSGCamera* camera = star.m_spCamera.Get()) {
    camera->SetNear(kNear);
    camera->SetFar(kFar);
    // The particles move only with a camera; a star updated before its
    // first draw still plays its effects.
    if (star.m_pParticles) star.m_pParticles->SetCamera(camera);
  }
  star.m_pAnimation = static_cast<CSGAnimation*>(SG::FindByType(group, &CSGAnimation::ms_RTTI));
  // Comes before the animation check, so a scene without clips still gets its effects, and after
  // the camera and particle manager, which it uses.
  CreateStarFX(app, star);
  if (!star.m_pAnimation) return;
  for (const auto& row : kEvents) {
    const i32 clip = star.m_pAnimation->FindClip(row[0]);
    if (clip < 0) continue;
    star.m_pAnimation->SetClipListener(static_cast<u32>(clip), star.m_spListener.Get());
    // SetStarState uses a state as an index into m_aEvents, so rows must be appended in the
    // table's order: with the first four clips present, state 2 finds "Anim_Filled".
    star.m_aEvents.Append(UIRatingAnimEvent{String(row[0]), clip, String(row[1]), String(row[2])});
  }
  PlayOnly(star, String("Anim_Active"));
}

void UIRating::CreateStarFX(CEngineGameApp* app, SStar& star) {
  CSGGroup* scene = star.m_spScene.Get();
  // The emitter's place in the scene's world, which a fresh copy has not
  // worked out yet.
  if (scene) scene->UpdateTransformRoot(star.m_spCamera.Get(), CSGObject::kUpdateForce);
  TWeakPtr<CSGSpatial> emitter;
  if (scene) SG::FindSpatialRef(emitter, scene, "Emitter");
  const Vec3 position = SG::GetSpatialPosition(emitter);
  // Both effects emit into the star's own particle manager, which Update advances and DrawStar
  // renders.
  star.m_LostFX.Create(app, kLostFX, position, star.m_pParticles.get());
  star.m_GainFX.Create(app, kGainFX, position, star.m_pParticles.get());
}

bool UIRating::PlayOnly(SStar& star, const String& name) {
  const i32 clip = FindClip(star.m_pAnimation, name);
  // Tested before anything is stopped, so an unknown name leaves the current clip running.
  if (clip < 0) return false;
  star.m_pAnimation->StopAll();
  // Rewound before playing, so that a clip which has run before starts from its beginning.
  star.m_pAnimation->RewindClip(static_cast<u32>(clip));
  star.m_pAnimation->PlayClip(static_cast<u32>(clip));
  // Drops a follow-up noted for the clip just replaced; otherwise the next Update would start,
  // say, the filled loop over the new clip.
  star.m_iNextClip = -1;
  return true;
}

String UIRating::GetPlayingClip(u32 index) const {
  if (index >= kStarCount) return String();
  const SStar& star = m_aStars[index];
  for (const UIRatingAnimEvent& event : star.m_aEvents) {
    if (star.m_pAnimation && star.m_pAnimation->IsClipPlaying(event.m_iClip)) return event.m_sName;
  }
  return String();
}

void UIRating::Reset() {
  for (SStar& star : m_aStars) {
    if (!star.m_pAnimation) continue;
    star.m_pAnimation->StopAll();
    star.m_iNextClip = -1;
    // With fewer than two rows there is no active clip, and the star stays stopped. Pending losses
    // are kept across a reset.
    if (star.m_aEvents.GetCount() >= 2) PlayOnly(star, star.m_aEvents[kActive].m_sName);
  }
}

void UIRating::Update(float dt) {
  for (SStar& star : m_aStars) {
    // Animate comes first because it can report a finished clip to the listener; the follow-up
    // noted there is then started within the same Update.
    if (star.m_spScene) star.m_spScene->Animate(dt);
    if (star.m_pParticles) star.m_pParticles->Update(dt);
    star.m_LostFX.Update(dt);
    star.m_GainFX.Update(dt);
    const i32 next = star.m_iNextClip;
    if (next >= 0 && star.m_pAnimation) {
      star.m_pAnimation->StopAll();
      star.m_pAnimation->RewindClip(static_cast<u32>(next));
      star.m_pAnimation->PlayClip(static_cast<u32>(next));
    }
    // Cleared whether or not a clip was started, so a follow-up is used once.
    star.m_iNextClip = -1;
  }
}

void UIRating::ApplyEventCode(const Event_Key& event) {
  const u32 state = static_cast<u32>(event.m_uiCode) - kFirstStateKey;
  // The subtraction is unsigned, so a code below 'a' wraps to a large number; the first test
  // rejects it as well. 'c' gives 99 - 97 = 2, the filled state.
  if (event.m_uiCode >= kFirstStateKey && state <= kLost) SetStarState(m_aStars[0], state);
}

void UIRating::Fill(u32 index) {
  if (index < kStarCount) SetStarState(m_aStars[index], kFilled);
}

void UIRating::MarkLost(u32 index, bool now) {
  // A star is queued once. With 0 and 2 pending, MarkLost(0, true) adds nothing, shows the loss of
  // star 2 and leaves 0 waiting.
  if (m_aPendingLosses.Find(index) == TArray<u32>::kNotFound) m_aPendingLosses.Append(index);
  // The loss shown is the most recent one pushed, which need not be `index`
  // when that was pending already.
  if (now) PopLoss();
}

void UIRating::LoseLast() { PopLoss(); }

u32 UIRating::GetPendingLoss(u32 depth) const {
  const u32 count = m_aPendingLosses.GetCount();
  // Depth 0 is the newest: with 0 and 2 pending, depth 0 gives 2, depth 1 gives 0, and depth 2
  // gives kStarCount for none.
  return depth < count ? m_aPendingLosses[count - 1 - depth] : kStarCount;
}

void UIRating::PopLoss() {
  if (m_aPendingLosses.IsEmpty()) return;
  const u32 index = m_aPendingLosses[m_aPendingLosses.GetCount() - 1];
  m_aPendingLosses.RemoveAt(m_aPendingLosses.GetCount() - 1);
  // Indices are not checked when queued, so the range is tested here; the entry is used up even if
  // the star cannot show the loss.
  if (index < kStarCount) SetStarState(m_aStars[index], kLost);
}

TArray<Rect> UIRating::GetStarCells(const CDraw2D& draw, const Rect* area) {
  Rect strip;
  if (area) {
    strip = *area;
  } else {
    const Rect& view = draw.m_rcView;
    const Vec2 d = UIScale::Vec2(Vec2{0.0f, 40.0f});
    // A strip a quarter of the view wide and a tenth high, centred near the top. A view of 1000 by
    // 600 at the origin gives 250 by 60, starting at x 375 plus d.x.
    strip = {view.x + view.width * 0.5f + d.x - view.width * 0.25f * 0.5f, view.y + d.y, view.width * 0.25f,
             view.height * 0.1f};
  }
  TArray<Rect> cells;
  for (u32 i = 0; i < kStarCount; ++i) {
    const float w = strip.width / static_cast<float>(kStarCount);
    cells.Append({strip.x + w * static_cast<float>(i), strip.y, w, strip.height});
  }
  return cells;
}

void UIRating::Draw(CDraw2D* draw, const float (&fills)[kStarCount], const Rect* area) {
  if (!draw) return;
  const TArray<Rect> cells = GetStarCells(*draw, area);
  const bool wasDrawing = draw->m_bDrawing;
  // An open 2D batch is ended before the scenes are rendered and begun again afterwards, so the
  // caller finds the drawer as it left it.
  if (wasDrawing) draw->DrawEnd(kSource, kFunction, __LINE__, 0);
  if (CRenderDevice* device = CRenderDevice::Get()) {
    device->Clear(false, true);
    CShaderManager* shaders = CShaderManager::Get();
    device->SetShaderOverride(shaders ? shaders->GetShaderByType(kStarShader) : nullptr);
    for (u32 i = 0; i < kStarCount; ++i) {
      m_aStars[i].m_Cell = cells[i];
      m_aStars[i].m_fFill = fills[i];
      DrawStar(m_aStars[i], *draw);
      // Flushed per star, because the next one moves the projection centre and anything still
      // queued has to be drawn with this star's.
      device->FlushQueues(0);
    }
    // Removed before 2D drawing resumes, or the rest of the interface would be drawn with the
    // stars' shader.
    device->SetShaderOverride(nullptr);
    device->FlushQueues(0);
  }
  if (wasDrawing) draw->DrawBegin(kSource, kFunction, __LINE__);
}

CUISoundBank* UIRating::Sounds() const { return m_pServices ? m_pServices->GetUISoundEvents() : nullptr; }

bool UIRating::SetStarState(SStar& star, u32 state) {
  if (!star.m_pAnimation || state >= star.m_aEvents.GetCount()) return false;
  // The sound and the gain effect start before the clip and do not depend on it, so filling a
  // filled star plays them again.
  if (state == kFilled) {
    PlayUISound(Sounds(), "RATING_fill");
    star.m_GainFX.Play();
  }
  if (state != kLost) return PlayOnly(star, star.m_aEvents[state].m_sName);
  // The loss of whatever the star shows: the lost clip of the first clip
  // playing (or played out) that has one. A star already showing a loss has
  // none, and stays as it is.
  for (const UIRatingAnimEvent& event : star.m_aEvents) {
    const bool current =
        star.m_pAnimation->IsClipPlaying(event.m_iClip) || star.m_pAnimation->IsClipDone(event.m_iClip);
    if (!current || event.m_sLost.IsEmpty()) continue;
    // A star in "Anim_FilledLoop" gets "Anim_LostFilled". "Anim_Filled" names the same loss, so it
    // does not matter which of the two matches first. Sound and effect follow only once the clip
    // has started.
    for (const UIRatingAnimEvent& lost : star.m_aEvents) {
      if (!(lost.m_sName == event.m_sLost)) continue;
      if (!PlayOnly(star, lost.m_sName)) return false;
      PlayUISound(Sounds(), "RATING_lost");
      star.m_LostFX.Play();
      return true;
    }
    return false;
  }
  return false;
}

void UIRating::ShowFill(CSGObject* scene, float fill) {
  // The fill becomes a horizontal texture offset of up to half the width: 0.6 gives 0.3. NaN is
  // caught separately because clamp would pass it through.
  Vec2 offset{(std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f)) * 0.5f, 0.0f};
  SG::ForEachMaterial(
      scene,
      [](CRenderMaterial* material, void* user) {
        if (!material || !(material->m_uFlags & kMaterialScrollUV)) return;
        // The kind test makes the cast below valid; other materials are skipped even when they
        // carry the scroll flag.
        if (!IsKindOf<CAppRenderMaterial>(material)) return;
        static_cast<CAppRenderMaterial*>(material)->m_vUVOffset = *static_cast<const Vec2*>(user);
      },
      &offset);
}

void UIRating::DrawStar(SStar& star, const CDraw2D& draw) {
  ShowFill(star.m_spScene.Get(), star.m_fFill);
  CSGCamera* camera = star.m_spCamera.Get();
  if (camera) {
    camera->LookAt(kEye, Vec3{0.0f, 0.0f, 0.0f});
    CPlatform* platform = CPlatform::Get();
    if (platform) camera->SetAspect(platform->GetScreenAspect());
    // The projection's centre in the device's frame, whose y runs up.
    const Rect& view = draw.m_rcView;
    // A cell at y 40, 60 high, in a view 600 high has its centre at 600 - 70 = 530.
    camera->SetProjectionCentre(star.m_Cell.x + star.m_Cell.width * 0.5f,
                                view.height - (star.m_Cell.y + star.m_Cell.height * 0.5f));
    camera->Apply();
    if (star.m_spScene) star.m_spScene->CullFromRoot(camera, nullptr);
    // Sends the scene out before the particles are rendered, so that they come after the star.
    if (CRenderDevice* device = CRenderDevice::Get()) device->FlushQueues(0);
  }
  // Without a camera the particles build no quads.
  if (!star.m_pParticles) return;
  star.m_pParticles->SetCamera(camera);
  star.m_pParticles->Render(nullptr);
}

}  // namespace vost
