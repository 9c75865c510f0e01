// The door: set-up and binding, the lock check and the requests, the
// clip-gated changes, use, the script verbs and queries, and its icon.

#include "objects/GameDoor.h"

#include "characters/GameCharacter.h"
#include "database/DBFactory.h"
#include "database/DBNode.h"
#include "database/ObjectRegistry.h"
#include "draw2d/PlateTile.h"
#include "effects/GameEffects.h"
#include "files/LocString.h"
#include "foundation/Runtime.h"
#include "gameworld/GameWorld.h"
#include "objects/InstanceParams.h"
#include "objects/SlabAnimations.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/WorldLocator.h"

namespace vost {

VOST_DEFINE_RTTI(CGameDoor, "CGameDoor", CGameObject);
// Stored in reading order: the bytes 67 6D 44 4F.
VOST_DEFINE_CLASS_RECORD(CGameDoor, "gmDO", "game_objdoor");

namespace {

constexpr Color4 kWhite{1, 1, 1, 1};
constexpr Color4 kLightRed{1, 1, 0.5f, 0.5f};

// Compares without regard to ASCII letter case, so "Open" and "open" are the same verb.
bool Is(const String& word, const char* name) { return EqualsFoldedAscii(word.GetCStr(), name); }

}  // namespace

CGameDoor::~CGameDoor() = default;

void CGameDoor::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

// --- Set-up and binding -----------------------------------------------------------------------

bool CGameDoor::InitFromDef() {
  // The base goes first, and its failure ends the set-up before any door key is read.
  if (!CGameObject::InitFromDef()) return false;
  m_OpenFx = CDBNode::GetLinkByURL(m_Def, CDBURL("open_fx"), CDBNodePtr());
  m_CloseFx = CDBNode::GetLinkByURL(m_Def, CDBURL("close_fx"), CDBNodePtr());
  m_fTimed = CDBNode::GetRealByURL(m_Def, CDBURL("timed"), 0.0f);
  m_sKeyRequiredText = "ui_door_required";
  // CGameBridge puts its own text here once this call has returned, so it must stay within the
  // set-up.
  m_sRemoteAccessText = "ui_door_remote_access";
  return true;
}

void CGameDoor::OnDestroy() { CGameObject::OnDestroy(); }

void CGameDoor::ApplyInstance(const CWorldLocator* instance) {
  CGameObject::ApplyInstance(instance);
  if (!instance) return;
  const CInstanceParams params(*instance);
  if (CSGObject* own = GetSceneNode()) own->UpdateTransformRoot(nullptr, 0);
  CGameWorld* world = GetGameWorld();
  // A name given in "anim_obj" does not choose the node; the door records
  // the one it took.
  if (!m_Animation.Get() && world) {
    // The search goes by position, so it has to follow the base's placement. A node the door
    // already holds is kept.
    if (CSGAnimation* nearest = FindNearestSlabAnimation(*world, GetPosition())) {
      params.SetString("anim_obj", nearest->GetName().GetCStr());
      m_Animation = nearest;
    }
  }
  CSGAnimation* node = m_Animation.Get();
  if (node) {
    m_iOpenClip = node->FindClip("anim_open");
    m_iCloseClip = node->FindClip("anim_close");
  }
  m_bLocked = params.GetBool("locked", false);
  m_bLockOnClose = params.GetBool("lock_on_close", false);
  m_bLockOnOpen = params.GetBool("lock_on_open", false);
  m_bRemoteControl = params.GetBool("remote_control", false);

  // Placed without an effect: the clip's last frame shows the state.
  m_bRequestedOpen = m_bOpen = params.GetBool("start_open", false);
  if (node) {
    const u32 clip = static_cast<u32>(m_bOpen ? m_iOpenClip : m_iCloseClip);
    node->StopAll();
    node->PlayClip(clip);
    node->SetClipFrame(clip, kLastFrame);
  }
  // The call is virtual: a door frees its doorway, while a bridge heads for its inactive height.
  if (m_bOpen) ClearFootprint();

  const String& openFx = params.GetString("open_fx", String::GetEmpty());
  // An effect named by the instance replaces the definition's; an empty name leaves that one in
  // place.
  if (!openFx.IsEmpty()) m_OpenFx = FindDefNode(openFx.GetCStr());
  const String& closeFx = params.GetString("close_fx", String::GetEmpty());
  if (!closeFx.IsEmpty()) m_CloseFx = FindDefNode(closeFx.GetCStr());
  const String& key = params.GetString("key_name", String::GetEmpty());
  // Names of fewer than two characters mean no key here, as in the "key" script verb.
  if (key.GetLength() >= 2) m_KeyItem = FindItemDef(key);
  if (world) {
    const String name(GetName());
    // The hooks are found by the door's name: a door named "gate" looks for "OnOpen_gate" and
    // "OnClose_gate".
    m_OpenHook = world->m_ScriptManager.FindScript((String("OnOpen_") + name).GetCStr());
    m_CloseHook = world->m_ScriptManager.FindScript((String("OnClose_") + name).GetCStr());
  }
}

// --- Locks and requests -------------------------------------------------------------------------

bool CGameDoor::CanUnlock(const CGameCharacter* user) const {
  // The grid asks this for walkers too: an AI-driven one never opens doors.
  if (user && user->GetAI()) return false;
  // With a key set, the user's gear alone decides, whatever the lock flag says. Without a key or a
  // user, the flag decides.
  if (user && m_KeyItem) return user->GetGear().HasItemWithDef(m_KeyItem);
  return !m_bLocked;
}

void CGameDoor::Tell(CGameCharacter* user, const char* key, const CDBNodePtr& item, const Color4& colour) const {
  CGameWorld* world = GetGameWorld();
  // Only the local player is told, and not by a door that works by itself.
  if (!user || IsAutoInteract() || !world || world->m_LocalPlayer.Get() != user) return;
  StringW text = CLocString(key).ToString();
  if (item) text += CLocString(item->GetString("display", String::GetEmpty())).ToString();
  user->ShowFloatingMessage(text, colour, true, nullptr, nullptr, 1.0f, 2.0f);
}

// Returns true when the request is refused, and may change the lock on the way. Say a key holder
// opens a locked door: the lock is lifted and marked to return. The next request, perhaps the
// close, passes but sets the lock again, so the open after that needs the key once more.
bool CGameDoor::CheckLock(CGameCharacter* user) {
  if (user && user->GetAI()) return true;
  if (!m_bLocked) {
    // The lock a key holder lifted returns with the next request.
    m_bLocked = m_bRelockPending;
    m_bRelockPending = false;
    return false;
  }
  if (CanUnlock(user)) {
    m_bLocked = false;
    m_bRelockPending = true;
    return false;
  }
  // Scripts come without a user, so a locked door refuses them silently; they have to send
  // "unlock" first.
  if (!user) return true;
  const String name(GetName());
  // The door's own script has priority, and the general one runs only when that is missing.
  if (user->m_Scripts.RunByName((String("OnDoorLocked_") + name).GetCStr()) == kScriptMissing) {
    user->m_Scripts.RunByName("OnDoorLocked");
  }
  if (m_KeyItem) {
    Tell(user, m_sKeyRequiredText.GetCStr(), m_KeyItem, kLightRed);
  } else {
    Tell(user, m_sRemoteAccessText.GetCStr(), CDBNodePtr(), kWhite);
  }
  return true;
}

bool CGameDoor::Request(CGameCharacter* user, bool open) {
  // The database check stands first because CheckLock can alter the lock, which a door without a
  // usable definition should not reach.
  if (!m_Def.GetDatabase() || CheckLock(user)) return false;
  // Has to follow the lock check, or the request would be stopped by the lock it sets itself. It
  // is the next request that meets it.
  if (open ? m_bLockOnOpen : m_bLockOnClose) m_bLocked = true;
  m_LastUser = user;
  // Only the wish is recorded; Update carries it out. Asking for the state the door already has is
  // accepted too and runs the hook, but starts no change.
  m_bRequestedOpen = open;
  const CDBNodePtr& hook = open ? m_OpenHook : m_CloseHook;
  CGameWorld* world = GetGameWorld();
  if (hook && world) world->m_ScriptManager.Run(hook);
  return true;
}

bool CGameDoor::Open(CGameCharacter* user) { return Request(user, true); }

bool CGameDoor::Close(CGameCharacter* user) { return Request(user, false); }

// --- Changes ------------------------------------------------------------------------------------

void CGameDoor::Update(float dt) {
  CGameObject::Update(dt);
  // Frees the doorway some time after a timed opening. With "timed" 2 and steps of 0.5, the fourth
  // update after the change clears it.
  if (m_fFreeCountdown > 0.0f) {
    m_fFreeCountdown -= dt;
    if (m_fFreeCountdown <= 0.0f) ClearFootprint();
  }
  if (m_bRequestedOpen == m_bOpen) return;
  CSGAnimation* node = m_Animation.Get();
  // A running clip is left to finish, so the request waits. If it is reversed in the meantime, the
  // flags match again and nothing happens. A door without a node changes at the next update.
  if (node && node->IsAnyPlaying()) return;
  MakeChange(m_bRequestedOpen);
}

void CGameDoor::MakeChange(bool open) {
  if (CSGAnimation* node = m_Animation.Get()) {
    const u32 clip = static_cast<u32>(open ? m_iOpenClip : m_iCloseClip);
    node->StopAll();
    // Rewound before playing, since an earlier run can have left the clip at its end.
    node->SetClipFrame(clip, 0.0f);
    node->PlayClip(clip);
  }
  const CDBNodePtr& fx = open ? m_OpenFx : m_CloseFx;
  CGameWorld* world = GetGameWorld();
  if (fx && world && world->m_spEffects) {
    world->m_spEffects->PlayFX(fx, m_vCenter, GetLocalTransform()[2], m_LastUser.Get(), nullptr, nullptr);
  }
  if (!open) {
    // A close during the free countdown keeps the doorway blocked.
    StampFootprint();
    // Otherwise Update would later free the doorway of a closed door.
    m_fFreeCountdown = 0.0f;
  } else if (m_fTimed <= 0.0f) {
    ClearFootprint();
  } else {
    m_fFreeCountdown = m_fTimed;
  }
  // The state switches as the clip starts, so "IsOpen" already answers true while the door is
  // still moving.
  m_bOpen = open;
}

// --- Use, verbs, queries and icon ---------------------------------------------------------------

bool CGameDoor::Interact(CGameCharacter* user) {
  // The choice follows the state reached, not the one requested. A use during the opening clip
  // asks for a close, which Update starts when the clip ends.
  if (!(m_bOpen ? Close(user) : Open(user))) return false;
  if (user && m_ConsumedItem) {
    if (!user->GetGear().HasItemWithDef(m_ConsumedItem)) Tell(user, "ui_door_lost", m_ConsumedItem, kWhite);
    user->GetGear().DiscardGear(m_ConsumedItem, true);
  }
  return true;
}

void CGameDoor::TurnOn(CGameCharacter* user) { Open(user); }

// Closes in the name of the last user whose request was accepted. If that user is gone, it counts
// as a request without one, and a locked door stays as it is.
void CGameDoor::TurnOff() { Close(m_LastUser.Get()); }

bool CGameDoor::OnScriptCommand(const TArray<String>& words) {
  if (words.GetCount() < 3) return false;
  const String& verb = words[2];
  if (Is(verb, "lock")) m_bLocked = true;
  if (Is(verb, "unlock")) m_bLocked = false;
  if (Is(verb, "open")) {
    Open(nullptr);
  } else if (Is(verb, "close")) {
    Close(nullptr);
  } else if (Is(verb, "key") && words.GetCount() > 3) {
    const String& name = words[3];
    // A name that is too short removes the key, after which a locked door opens only once the lock
    // is lifted.
    m_KeyItem = name.GetLength() < 2 ? CDBNodePtr() : FindItemDef(name);
  } else if (Is(verb, "hide") || Is(verb, "show")) {
    if (CSGAnimation* node = m_Animation.Get()) node->SetHidden(Is(verb, "hide"));
  }
  // The base sees every command of three words or more, also those handled above, and its answer
  // is the result.
  return CGameObject::OnScriptCommand(words);
}

bool CGameDoor::OnScriptQuery(const TArray<String>& words) {
  if (words.GetCount() < 2) return false;
  const String& name = words[1];
  if (Is(name, "IsOpen")) return m_bOpen;
  if (Is(name, "IsLocked")) return m_bLocked;
  return CGameObject::OnScriptQuery(words);
}

// The order of the checks sets the priority: an icon given to the door comes before the automatic
// and lock cases. A locked door without a key shows the blob only under remote control; one with a
// key prefers that item's "locked_icon".
CPlateTile* CGameDoor::GetHudIcon() const {
  if (!CanBeUsed()) return nullptr;
  if (m_pHudIcon) return m_pHudIcon;
  if (IsAutoInteract()) return nullptr;
  CPlateTile* blob = FindPlateTile(GetGameWorld(), "LIGHTBLOB");
  if (!m_bLocked) return blob;
  if (!m_KeyItem) return m_bRemoteControl ? blob : nullptr;
  IObject* icon = m_KeyItem.GetBoxObject("locked_icon", nullptr);
  return icon ? KindCast<CPlateTile>(icon) : blob;
}

Vec3 CGameDoor::GetAxis() const {
  const CSGSpatialBlock* spatial = GetSpatial();
  // The first row of the world transform, or the world x axis when there is no spatial block.
  return spatial ? spatial->m_World.m_Transform[0] : Vec3{1, 0, 0};
}

}  // namespace vost
