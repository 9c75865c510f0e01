/*
 * Runs a station's opening and closing in two stages: Request records the wish and the user, and
 * Update later carries it out on the animation node, with the effect. Script commands and the
 * countdown go through Request too, so Update is where m_bOpen follows the wish. ReadDef must run
 * before Bind, because Bind lays the instance's own effects over those of the definition.
 */
#include "objects/StationState.h"

#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "effects/GameEffects.h"
#include "foundation/Runtime.h"
#include "gameworld/GameWorld.h"
#include "objects/GameObject.h"
#include "objects/InstanceParams.h"
#include "objects/SlabAnimations.h"
#include "scenegraph/SGAnimation.h"
#include "world/WorldLocator.h"

#include <cstring>

namespace vost {

void CStationState::ReadDef() {
  const CDBNodePtr def = m_Owner.GetDef();
  m_OpenFx = CDBNode::GetLinkByURL(def, CDBURL("open_fx"), CDBNodePtr());
  m_CloseFx = CDBNode::GetLinkByURL(def, CDBURL("close_fx"), CDBNodePtr());
}

void CStationState::Bind(const CWorldLocator& instance) {
  const CInstanceParams params(instance);
  if (CSGObject* own = m_Owner.GetSceneNode()) own->UpdateTransformRoot(nullptr, 0);
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): SetString("anim_obj") below rewrites the value.
  const String name = params.GetString("anim_obj", String::GetEmpty());
  CSGAnimation* node = m_Owner.m_Animation.Get();
  CGameWorld* world = m_Owner.GetGameWorld();
  // A node the owner already holds is kept, and the name is then not looked up.
  if (!node && world) {
    if (std::strcmp(name.GetCStr(), "#auto#") == 0) {
      node = FindNearestSlabAnimation(*world, m_Owner.GetPosition());
      // Later bindings of the same instance find the node by its name.
      if (node) params.SetString("anim_obj", node->GetName().GetCStr());
    } else {
      node = FindSlabAnimationByName(*world, name);
    }
    m_Owner.m_Animation = node;
  }
  // Equal flags mean that nothing is pending, so binding again drops an unfinished request.
  m_bRequestedOpen = m_bOpen = false;
  if (node) {
    m_iOpenClip = node->FindClip("anim_open");
    m_iCloseClip = node->FindClip("anim_close");
    const u32 close = static_cast<u32>(m_iCloseClip);
    node->StopAll();
    node->PlayClip(close);
    // Jumping to the clip's end shows the station closed at once, without the closing motion.
    node->SetClipFrame(close, kLastFrame);
  }
  const String& openFx = params.GetString("open_fx", String::GetEmpty());
  if (!openFx.IsEmpty()) m_OpenFx = m_Owner.FindDefNode(openFx.GetCStr());
  const String& closeFx = params.GetString("close_fx", String::GetEmpty());
  if (!closeFx.IsEmpty()) m_CloseFx = m_Owner.FindDefNode(closeFx.GetCStr());
  const String& key = params.GetString("key_name", String::GetEmpty());
  // A name shorter than two characters counts as no key and leaves m_KeyItem as it was.
  if (key.GetLength() >= 2) m_KeyItem = m_Owner.FindItemDef(key);
}

bool CStationState::Request(CGameCharacter* user, bool open) {
  if (!m_Owner.GetDef().GetDatabase()) return false;
  m_User = user;
  m_bRequestedOpen = open;
  return true;
}

void CStationState::Update(float dt, bool countdown) {
  CSGAnimation* node = m_Owner.m_Animation.Get();
  // The countdown stands still as well while a clip plays, so the opening motion takes nothing
  // from it.
  if (node && node->IsAnyPlaying()) return;
  if (countdown && m_bOpen) {
    m_fCountdown -= dt;
    // Asking before the comparison below lets the station close in this same update: 0.05 left and
    // a step of 0.1 give -0.05. The user is passed on, since Request would otherwise clear it
    // before the effect is played.
    if (m_fCountdown <= 0.0f) Request(m_User.Get(), false);
  }
  // Opposite requests made between two updates cancel out here.
  if (m_bRequestedOpen == m_bOpen) return;
  const bool open = m_bRequestedOpen;
  if (node) {
    const u32 clip = static_cast<u32>(open ? m_iOpenClip : m_iCloseClip);
    node->StopAll();
    node->SetClipFrame(clip, 0.0f);
    node->PlayClip(clip);
  }
  const CDBNodePtr& fx = open ? m_OpenFx : m_CloseFx;
  CGameWorld* world = m_Owner.GetGameWorld();
  if (fx && world && world->m_spEffects) {
    world->m_spEffects->PlayFX(fx, *m_Owner.GetCenter(), m_Owner.GetLocalTransform()[2], m_User.Get(), nullptr,
                               nullptr);
  }
  // Set without a node or an effect too, so a station that has neither still opens.
  m_bOpen = open;
}

void CStationState::OnScriptCommand(const TArray<String>& words) {
  if (words.GetCount() < 3) return;
  if (EqualsFoldedAscii(words[2].GetCStr(), "open")) {
    Request(nullptr, true);
  } else if (EqualsFoldedAscii(words[2].GetCStr(), "close")) {
    Request(nullptr, false);
  }
}

bool CStationState::AnswerQuery(const TArray<String>& words, bool& answer) const {
  if (words.GetCount() < 2 || !EqualsFoldedAscii(words[1].GetCStr(), "IsOpen")) return false;
  answer = m_bOpen;
  return true;
}

CPlateTile* CStationState::GetIcon() const {
  return m_bOpen ? nullptr : FindPlateTile(m_Owner.GetGameWorld(), "LIGHTBLOB");
}

}  // namespace vost
