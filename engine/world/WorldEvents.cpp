// World events: named lists of presentation actions under the database's
// "game_events" node, run when an animation clip passes an event of that
// name. The definition is read afresh at every firing; sounds whose sample
// loops and emitters that never end start only on the first firing.
//
// Names are looked up one step below "game_events": the name "..", which
// that step takes to the parent, is refused, so an event never reaches
// outside it. "script" actions run console lines from the game's own
// database.

#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "particles/ParticleEmitterInstance.h"
#include "particles/ParticleManager.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "world/World.h"
#include "world/WorldEvent.h"

#include <cstring>

namespace vost {

// Run-time type registration that lets OnAnimationEvent recognise a prepared event with KindCast.
VOST_DEFINE_RTTI(CWorldEvent, "CWorldEvent", IObject);

namespace {

/// The action names in kind order.
constexpr const char* kActionNames[] = {"sound", "sound_3d", "sound_actor", "particle", "hide",
                                        "show",  "toggle",   "animation",   "script"};

/// The kind a definition child's name declares; -1 for none.
i32 ActionKind(const String& name) {
  // The index found here is used directly as an EKind, so the table and the enum must keep the
  // same order. Only the name is lowered to lower case, so the table's entries must be lower case
  // themselves.
  for (i32 kind = 0; kind < static_cast<i32>(std::size(kActionNames)); ++kind) {
    const char* expected = kActionNames[kind];
    i32 i = 0;
    for (; i < name.GetLength() && expected[i]; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != expected[i]) break;
    }
    // Both strings must end together, which keeps prefixes apart: "sound" against "sound_3d" stops
    // at index 5 with the name used up but '_' still expected, so it does not match.
    if (i == name.GetLength() && !expected[i]) return kind;
  }
  return -1;
}

CSoundManager* SoundManager() {
  CEngineGameApp* app = CEngineGameApp::Get();
  return app ? app->GetSoundManager() : nullptr;
}

CParticleManager* ParticleManager() {
  CEngineGameApp* app = CEngineGameApp::Get();
  return app ? app->GetParticleManager() : nullptr;
}

}  // namespace

CWorldEvent::~CWorldEvent() { m_aActions.Clear(); }

// An event that carries a prepared CWorldEvent runs it without looking at the definition.
// Otherwise a temporary one is built, run once and released on return; nothing runs when the
// allocation or the build fails.
void CWorld::OnAnimationEvent(const SAnimEvent& event, CContext* /*extra*/) {
  if (const CWorldEvent* prepared = KindCast<CWorldEvent>(event.m_spPrepared.Get())) {
    RunEvent(event, *prepared);
    return;
  }
  TSmartPtr<CWorldEvent> built(new (std::nothrow) CWorldEvent());
  if (built && BuildEvent(event, *built)) RunEvent(event, *built);
}

// Turns the definition's children into actions, in child and then parameter order. It appends
// without clearing, so `out` should arrive empty. False means there is no definition; a definition
// without usable actions still gives true.
bool CWorld::BuildEvent(const SAnimEvent& event, CWorldEvent& out) {
  if (!m_GameEvents || std::strcmp(event.m_strName.GetCStr(), "..") == 0) return false;
  const CDBNodePtr def = m_GameEvents.ResolveChild(event.m_strName.GetCStr());
  if (!def) return false;
  CDBManager* database = m_Def.GetDatabase();
  for (u32 c = 0; c < def.GetChildCount(); ++c) {
    const CDBNodePtr child = def.GetChild(c);
    const i32 kind = ActionKind(child.GetName());
    if (kind < 0) continue;
    // A script child becomes one action that keeps the whole node, and RunScript reads its
    // parameters when the event runs. The other kinds yield up to one action per parameter.
    if (kind == CWorldEvent::kScript) {
      out.m_aActions.Append({static_cast<u32>(kind), child, 0});
      continue;
    }
    for (u32 p = 0; p < child.GetParamCount(); ++p) {
      const String text = child.GetParamTextAt(p, String::GetEmpty());
      // This comparison relies on the three sound kinds and the particle kind coming first in
      // EKind. The action is appended even when the URL resolves to nothing.
      if (kind <= static_cast<i32>(CWorldEvent::kParticle)) {
        out.m_aActions.Append({static_cast<u32>(kind), CDBNodePtr(database).ResolveString(text), 0});
        continue;
      }
      // What is left besides animations is hide, show and toggle; a name not found in the scene
      // adds no action.
      if (kind != CWorldEvent::kAnimation) {
        CSGObject* object = m_spSceneRoot ? SG::FindByName(m_spSceneRoot.Get(), text.GetCStr()) : nullptr;
        if (object) out.m_aActions.Append({static_cast<u32>(kind), CDBNodePtr(static_cast<CMetaData*>(object)), 0});
        continue;
      }
      // Splits at the first dot: "door.open" gives dot 4, node "door" and clip "open", while
      // "door.open.fast" gives clip "open.fast". Text without a dot (-1) or starting with one (0)
      // is skipped, so dotAt is not null where the clip name is taken.
      const char* dotAt = std::strchr(text.GetCStr(), '.');
      const i32 dot = dotAt ? static_cast<i32>(dotAt - text.GetCStr()) : -1;
      if (dot <= 0 || !m_spSceneRoot) continue;
      const String nodeName = text.Mid(0, dot);
      CSGAnimation* animation = KindCast<CSGAnimation>(SG::FindByName(m_spSceneRoot.Get(), nodeName.GetCStr()));
      if (!animation) continue;
      const i32 clip = animation->FindClip(dotAt + 1);
      out.m_aActions.Append(
          {CWorldEvent::kAnimation, CDBNodePtr(static_cast<CMetaData*>(animation)), static_cast<u32>(clip)});
    }
  }
  return true;
}

// Runs the actions in list order. A skipped action only breaks out of the switch, so the ones
// after it still run.
bool CWorld::RunEvent(const SAnimEvent& event, const CWorldEvent& worldEvent) {
  CSGObject* source = event.m_pSource;
  Vec3 position;
  if (source && source->GetSpatial()) position = source->GetSpatial()->m_World.m_Transform.Translation();
  // A fire count above 0 marks a repeat, on which looping sounds and endless emitters are not
  // started a second time.
  const bool again = event.m_iFireCount > 0;
  CSoundManager* sounds = SoundManager();
  for (const SWorldEventAction& action : worldEvent.m_aActions) {
    const CDBNodePtr& target = action.m_Target;
    switch (action.m_uKind) {
      case CWorldEvent::kSound:
      case CWorldEvent::kSound3D:
      case CWorldEvent::kSoundActor:
        if (again && target && target->GetBool("loop", false)) break;
        if (!sounds) break;
        if (action.m_uKind == CWorldEvent::kSound) {
          sounds->Play(target, 1.0f, 0.0f);
        } else if (action.m_uKind == CWorldEvent::kSound3D) {
          // PlayAt is given the position sampled before the loop, whereas PlayAttached is given
          // the source object and is therefore skipped without one.
          sounds->PlayAt(target, &position, 1.0f, 1.0f, 0.0f);
        } else if (source) {
          sounds->PlayAttached(target, source, 1.0f, 1.0f, 0.0f);
        }
        break;
      case CWorldEvent::kParticle:
        // An emitter that never ends starts only on the first firing.
        if (again && (!target || target->GetReal("duration", 0.0f) == 0.0f)) break;
        if (CParticleManager* particles = ParticleManager()) {
          // Held here: an emitter nobody holds would never end.
          TSmartPtr<CParticleEmitterInstance> emitter(particles->CreateEmitterByRef(target, source));
          if (emitter) m_aEventEmitters.Append(emitter);
        }
        break;
      case CWorldEvent::kHide:
      case CWorldEvent::kShow:
      case CWorldEvent::kToggle:
        if (CSGObject* object = KindCast<CSGObject>(target.Get())) {
          // Toggle hides an object that is visible now and shows one that is hidden; for show the
          // expression is false.
          const bool hide =
              action.m_uKind == CWorldEvent::kHide || (action.m_uKind == CWorldEvent::kToggle && !object->IsHidden());
          object->SetHidden(hide);
        }
        break;
      case CWorldEvent::kAnimation:
        if (CSGAnimation* animation = KindCast<CSGAnimation>(target.Get())) {
          // Stopping comes first so that the new clip does not play alongside those already
          // running.
          animation->StopAll();
          animation->PlayClip(action.m_uValue);
        }
        break;
      case CWorldEvent::kScript:
        RunScript(target);
        break;
      default:
        break;
    }
  }
  return true;
}

// Drops the world's reference to emitters that have run out; Update calls it before the walks. One
// with duration 2 goes once its countdown reaches 0, while one with duration 0 stays held. Walking
// from the end keeps RemoveAt from shifting entries not yet visited.
void CWorld::ReleaseFinishedEmitters() {
  for (u32 i = m_aEventEmitters.GetCount(); i > 0; --i) {
    const CParticleEmitterInstance* emitter = m_aEventEmitters[i - 1].Get();
    if (!emitter || (emitter->m_fDuration > 0.0f && emitter->m_fCountdown <= 0.0f)) m_aEventEmitters.RemoveAt(i - 1);
  }
}

void CWorld::RunScript(const CDBNodePtr& script) {
  CDBManager* database = m_Def.GetDatabase();
  if (!database || !script) return;
  for (u32 p = 0; p < script.GetParamCount(); ++p) {
    // Each parameter gets a parser of its own, so no parser state carries over from one line to
    // the next.
    CDBParser parser(database);
    parser.ParseLine(script.GetParamTextAt(p, String::GetEmpty()));
  }
}

}  // namespace vost
