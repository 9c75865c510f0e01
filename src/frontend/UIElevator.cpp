/*
 * Loads two animated 3D scenes, the doors and the transitions, and plays, advances and draws them
 * over the current frame. The constructor fills both scene records and looks up the clip numbers
 * once; the play calls then start a clip, Update moves it on, and the done questions poll whether
 * anything in that scene still plays. Draw interrupts the 2D drawer, renders both scenes with
 * their own cameras and lets the drawer go on. Missing pieces are kept as null pointers or clip
 * -1, which the helpers check or pass on harmlessly.
 */
#include "frontend/UIElevator.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "foundation/FourCC.h"
#include "render/RenderDevice.h"
#include "render/ShaderManager.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGLookup.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"
#include "sound/UISoundBank.h"

#include <new>

namespace vost {

namespace {

constexpr const char* kScenePath = "/game.ui.level_end";
constexpr const char* kSource = "src/UIElevator";
constexpr const char* kFunction = "Draw";
/// The game shader manager's default shader.
constexpr u32 kDefaultShader = FourCC("ALPa");

constexpr u16 kKeyTransitionOut = 75;
constexpr u16 kKeyTransitionIn = 76;
constexpr u16 kKeyOpen = 79;
constexpr u16 kKeyClose = 80;

// A missing animation node gives the same -1 as an unknown clip, so later code has one case to
// handle.
i32 FindClip(CSGAnimation* animation, const char* name) { return animation ? animation->FindClip(name) : -1; }

/// The clip calls ignore an index past the end; -1 is one too.
u32 ClipIndex(i32 clip) { return clip < 0 ? 0xFFFFFFFFu : static_cast<u32>(clip); }

}  // namespace

// The non-throwing new gives null when memory runs out, and the smart pointer is then simply
// empty.
TSmartPtr<UIElevator> UIElevator::Create(IGameServices& services) {
  UIElevator* screen = new (std::nothrow) UIElevator(&services);
  return TSmartPtr<UIElevator>(screen);
}

UIElevator::UIElevator(IGameServices* services) : m_pServices(services) {
  CFactoryContext* factory = services ? services->GetFactoryContext() : nullptr;
  const CDBNodePtr root = GetDBNode(services ? services->GetEngineApp() : nullptr, kScenePath);
  // The root's resources load before the scenes are looked up below it. The clip searches come
  // last because they need the animation nodes LoadScene finds.
  if (root) root.LoadResources(factory, 0);
  LoadScene(root, "elevator_doors", m_Doors, factory);
  LoadScene(root, "transitions", m_Transitions, factory);
  m_iOpenClip = FindClip(m_Doors.m_pAnimation, "Elevator_Open");
  m_iCloseClip = FindClip(m_Doors.m_pAnimation, "Elevator_Close");
  m_iTransInClip = FindClip(m_Transitions.m_pAnimation, "TransIn");
  m_iTransOutClip = FindClip(m_Transitions.m_pAnimation, "TransOut");
}

UIElevator::~UIElevator() {
  // The cameras go before the groups they were found in. The raw animation pointers are valid only
  // while their group lives, so nothing may use them from here on.
  m_Transitions.m_spCamera.Reset();
  m_Transitions.m_spGroup.Reset();
  m_Doors.m_spCamera.Reset();
  m_Doors.m_spGroup.Reset();
}

CSGGroup* UIElevator::GetDoors() const { return m_Doors.m_spGroup.Get(); }

CSGGroup* UIElevator::GetTransitions() const { return m_Transitions.m_spGroup.Get(); }

void UIElevator::LoadScene(const CDBNodePtr& root, const char* name, SElevatorScene& scene, CFactoryContext* factory) {
  const CDBURL url(name);
  // The engine's copy reads a loaded scene only: an unloaded one loads from
  // its own "url" first.
  const CDBNodePtr node = root ? root.ResolveURL(url) : CDBNodePtr();
  // Has to happen before GetDBObject, which otherwise finds no loaded scene to copy.
  if (node && !node.IsResourceLoaded()) node.LoadResources(factory, 0);
  scene.m_spGroup = GetDBObject<CSGGroup>(root, url);
  CSGGroup* group = scene.m_spGroup.Get();
  // Leaves the camera and the animation null, which the other methods treat as a scene with
  // nothing to play.
  if (!group) return;
  // The search is by this very type, which is what makes the static cast valid; the same holds for
  // the animation below.
  scene.m_spCamera = static_cast<CSGCamera*>(SG::FindByType(group, &CSGCamera::ms_RTTI));
  if (CSGCamera* camera = scene.m_spCamera.Get()) {
    // The screen's scenes are small and close; the cameras' defaults would
    // waste depth precision on them.
    camera->SetNear(kNear);
    camera->SetFar(kFar);
  }
  scene.m_pAnimation = static_cast<CSGAnimation*>(SG::FindByType(group, &CSGAnimation::ms_RTTI));
}

// --- Clips ---------------------------------------------------------------------------------------

void UIElevator::PlayClip(SElevatorScene& scene, i32 clip) {
  CSGAnimation* animation = scene.m_pAnimation;
  if (!animation) return;
  // Stopping everything first leaves the new clip as the only one playing, so IsIdle answers for
  // it alone. The rewind makes a repeated call start from the first frame. With a missing clip the
  // old ones still stop, and the scene counts as idle.
  animation->StopAll();
  animation->RewindClip(ClipIndex(clip));
  animation->PlayClip(ClipIndex(clip));
}

// Looks at every clip of the scene, not just the one last started. Without an animation it answers
// true, so a caller waiting for the end isn't held up forever.
bool UIElevator::IsIdle(const SElevatorScene& scene) {
  CSGAnimation* animation = scene.m_pAnimation;
  if (!animation) return true;
  for (u32 i = 0; i < animation->GetClipCount(); ++i) {
    if (animation->IsClipPlaying(static_cast<i32>(i))) return false;
  }
  return true;
}

void UIElevator::PlayDoorSound(const char* name) {
  // No sound without animated doors. The clip's own index isn't checked, so a missing clip still
  // sounds.
  if (!m_Doors.m_pAnimation) return;
  if (CUISoundBank* sounds = m_pServices ? m_pServices->GetUISoundEvents() : nullptr) sounds->Play(name, 1.0f);
}

void UIElevator::Update(float dt) {
  // Clips advance only through this call, so a caller that waits on a done question has to keep
  // updating.
  if (m_Doors.m_spGroup) m_Doors.m_spGroup->Animate(dt);
  if (m_Transitions.m_spGroup) m_Transitions.m_spGroup->Animate(dt);
}

void UIElevator::OpenDoors() {
  PlayClip(m_Doors, m_iOpenClip);
  PlayDoorSound("ELEVATOR_open");
}

void UIElevator::CloseDoors() {
  PlayClip(m_Doors, m_iCloseClip);
  PlayDoorSound("ELEVATOR_close");
}

bool UIElevator::AreDoorsDone() { return IsIdle(m_Doors); }

void UIElevator::ResetDoors() {
  CSGAnimation* animation = m_Doors.m_pAnimation;
  if (!animation) return;
  // Both door clips are stopped so that neither affects the pose. The close clip must be playing
  // while the zero step runs, and is stopped afterwards so that the doors hold the pose and
  // AreDoorsDone isn't kept waiting. No sound is played.
  animation->StopClip(ClipIndex(m_iCloseClip));
  animation->StopClip(ClipIndex(m_iOpenClip));
  animation->RewindClip(ClipIndex(m_iCloseClip));
  animation->PlayClip(ClipIndex(m_iCloseClip));
  // A step of 0 applies the clip's first frame to the doors.
  if (m_Doors.m_spGroup) m_Doors.m_spGroup->Animate(0.0f);
  animation->StopClip(ClipIndex(m_iCloseClip));
}

void UIElevator::OnKey(const Event_Key& event) {
  switch (event.m_uiCode) {
    case kKeyTransitionOut:
      PlayTransitionOut();
      break;
    case kKeyTransitionIn:
      PlayTransitionIn();
      break;
    case kKeyOpen:
      OpenDoors();
      break;
    case kKeyClose:
      CloseDoors();
      break;
    default:
      break;
  }
}

void UIElevator::PlayTransitionIn() { PlayClip(m_Transitions, m_iTransInClip); }

void UIElevator::PlayTransitionOut() { PlayClip(m_Transitions, m_iTransOutClip); }

bool UIElevator::IsTransitionDone() { return IsIdle(m_Transitions); }

// --- Drawing -------------------------------------------------------------------------------------

void UIElevator::DrawScene(SElevatorScene& scene) {
  CSGCamera* camera = scene.m_spCamera.Get();
  // Without a camera the group is still culled, with a null camera.
  if (camera) camera->Apply();
  if (scene.m_spGroup) scene.m_spGroup->CullFromRoot(camera, nullptr);
}

void UIElevator::Draw(CDraw2D* draw) {
  // The 2D work so far goes out first, under the scenes.
  const bool wasDrawing = draw && draw->m_bDrawing;
  // The drawer's state is remembered beforehand, because DrawEnd and the matching DrawBegin may
  // only be called as a pair around a block that was open.
  if (wasDrawing) draw->DrawEnd(kSource, kFunction, __LINE__, 0);
  if (CRenderDevice* device = CRenderDevice::Get()) {
    // Clears depth but not colour: the earlier picture stays visible, while its depth can't hide
    // the scenes. There is no second clear between doors and transitions, so the two share one
    // depth buffer.
    device->Clear(false, true);
    device->SetShaderOverride(CShaderManager::Get()->GetShaderByType(kDefaultShader));
    DrawScene(m_Doors);
    DrawScene(m_Transitions);
    // The override is device state and would otherwise carry over to whatever is drawn next. The
    // flush comes before the drawer resumes, so queued work is out ahead of later 2D drawing.
    device->SetShaderOverride(nullptr);
    device->FlushQueues(0);
  }
  // Runs even without a render device, so the caller always gets its open 2D block back.
  if (wasDrawing) draw->DrawBegin(kSource, kFunction, __LINE__);
}

}  // namespace vost
