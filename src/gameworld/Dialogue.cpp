/*
 * Turns requests to speak into timed line objects and floating remarks. Conversation lines wait in
 * a queue of which Update counts the first; finished and skipped lines move to the shown list,
 * which grows until ClearLines. Voice lines have their own list, count side by side and are
 * dropped when over, while remarks go straight to the character and are not stored. Speakers are
 * made on first mention, so a line may be queued before SetActor gives its speaker a body and
 * tiles.
 */
#include "gameworld/Dialogue.h"

#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "files/LocString.h"
#include "foundation/Runtime.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "services/GameServices.h"

#include <new>

namespace vost {

namespace {

/// The name the local player's locator takes.
constexpr const char* kLocalActor = "local_actor";
/// What a level text that is not written yet reads.
constexpr const char* kMissingText = "#";
/// Voice lines: 0.2 s a character on top of 1.6 s, or 6 s for a text of 22
/// characters or more.
constexpr float kVoiceSecondsPerChar = 0.2f;
constexpr float kVoiceBase = 1.6f;
// The limit is where the ramp meets the cap: 4.4 + 1.6 = 6.0, so the duration does not jump there.
constexpr float kVoiceLongText = 4.4f;
constexpr float kVoiceLongest = 6.0f;
/// A remark: white, stacking, without icons, at 1.3 for 4 s.
constexpr Color4 kRemarkColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kRemarkSize = 1.3f;
constexpr float kRemarkLife = 4.0f;

bool SameName(const String& a, const char* b) { return EqualsFoldedAscii(a.GetCStr(), b); }

/// The tile of the shared tile map of `services` named `name`, or null.
CPlateTile* FindSharedTile(IGameServices* services, const String& name) {
  const CTileMap* map = services ? services->GetPlateRegistry() : nullptr;
  return map ? map->FindTile(name.GetCStr()) : nullptr;
}

String Joined(const String& base, const char* suffix) {
  String text(base);
  text += suffix;
  return text;
}

/// Moves the queue's first line to the end of `shown`.
void MoveFirst(TArray<TSmartPtr<CDialogueLine>>& queue, TArray<TSmartPtr<CDialogueLine>>& shown) {
  // Appending before removing keeps the line counted throughout the move.
  shown.Append(queue[0]);
  queue.RemoveAt(0);
}

}  // namespace

CPlateTile* CDialogueSpeaker::GetPortrait(const String& expression) const {
  // A base "guard" with expression "ANGRY" looks up "guard_ANGRY". The lookup is made anew on each
  // call, and an unknown expression falls back to the tile SetActor stored.
  String name = Joined(m_sPortraitBase, "_");
  name += expression;
  CPlateTile* tile = FindSharedTile(m_pServices, name);
  return tile ? tile : m_PortraitTile.Get();
}

CDialogue::~CDialogue() {
  ClearLines();
  m_aSpeakers.Clear();
}

CDialogueSpeaker* CDialogue::FindOrAddSpeaker(const String& name) {
  for (const TSmartPtr<CDialogueSpeaker>& speaker : m_aSpeakers) {
    if (EqualsFoldedAscii(speaker->m_sName.GetCStr(), static_cast<size_t>(speaker->m_sName.GetLength()), name.GetCStr(),
                          static_cast<size_t>(name.GetLength()))) {
      return speaker.Get();
    }
  }
  TSmartPtr<CDialogueSpeaker> speaker(new (std::nothrow) CDialogueSpeaker(name));
  if (!speaker) return nullptr;
  // Taken once, at creation: SetWorld has to come first, or the speaker keeps null services and
  // GetPortrait can answer only its stored tile.
  speaker->m_pServices = m_pWorld ? m_pWorld->GetServices() : nullptr;
  m_aSpeakers.Append(speaker);
  return speaker.Get();
}

// Null covers several cases alike: no world or locators, an empty name, a node that is not a game
// locator, and a locator without a spawned object.
CWorldObject* CDialogue::FindSpawned(const String& name) const {
  if (!m_pWorld || !m_pWorld->m_spLocators || name.IsEmpty()) return nullptr;
  const CDBNodePtr root = m_pWorld->m_spLocators->GetInstanceRoot();
  const CDBGameLocator* locator = KindCast<CDBGameLocator>(root.ResolveChild(name.GetCStr()).Get());
  return locator ? locator->m_SpawnedObject.Get() : nullptr;
}

void CDialogue::SetActor(const String& who, const String& act, const String& gen, const String& txt) {
  CDialogueSpeaker* speaker = FindOrAddSpeaker(who);
  if (!speaker) return;
  CWorldObject* actor = nullptr;
  if (SameName(act, kLocalActor) && m_pWorld) actor = m_pWorld->m_LocalPlayer.Get();
  // Also reached for "local_actor" while there is no local player; a locator of that name is then
  // tried. A null result still overwrites the body the speaker had.
  if (!actor) actor = FindSpawned(act);
  speaker->m_Actor = actor;
  speaker->m_sDisplayName = txt;
  speaker->m_sPortraitBase = gen;
  IGameServices* services = m_pWorld ? m_pWorld->GetServices() : nullptr;
  CPlateTile* portrait = FindSharedTile(services, Joined(gen, "_NEUTRAL"));
  speaker->m_OrbTile = FindSharedTile(services, Joined(gen, "_ORB"));
  speaker->m_PortraitTile = portrait ? portrait : FindSharedTile(services, gen);
}

void CDialogue::AddLine(const String& who, const String& expression, const String& text, float shownTime) {
  CDialogueSpeaker* speaker = FindOrAddSpeaker(who);
  // If no speaker could be made the line is queued without one; Update then goes by its time
  // alone.
  TSmartPtr<CDialogueLine> line(new (std::nothrow) CDialogueLine(speaker, expression, text, shownTime));
  if (line) m_aQueue.Append(line);
}

bool CDialogue::GetLevelText(const String& key, String& text) const {
  const CDBNodePtr world = m_pWorld ? m_pWorld->GetWorldNode() : CDBNodePtr();
  const CDBNodePtr locale = world.ResolveChild("script").ResolveChild("locale");
  // False tells the caller to treat the key as a localisation key. True with "#" means the level
  // has its own texts but lacks this one: AddDiaLine then queues nothing, while ShowSpeech falls
  // back to the localised text.
  if (!CDBNode::GetBoolByURL(locale, CDBURL("not_yet_localized"), false)) return false;
  text = CDBNode::GetStringByURL(locale.ResolveChild(key.GetCStr()), CDBURL("txt"), String(kMissingText));
  return true;
}

void CDialogue::AddDiaLine(const String& command, float shownTime) {
  const TArray<String> parts = SplitString(command, '.', false);
  // "guard.ANGRY.hello" gives speaker, expression and key. A key with a dot of its own makes four
  // parts, so the command is dropped.
  if (parts.GetCount() != 3) return;
  String text;
  if (!GetLevelText(parts[2], text)) {
    text = parts[2];
  } else if (text == kMissingText) {
    return;
  }
  AddLine(parts[0], parts[1], text, shownTime);
}

void CDialogue::Comment(const String& who, const String& key, CGameCharacter* owner) {
  CGameCharacter* character = nullptr;
  if (who.IsEmpty()) {
    character = owner;
  } else if (SameName(who, kLocalActor)) {
    character = m_pWorld ? m_pWorld->m_LocalPlayer.Get() : nullptr;
  } else if (SameName(who, kVoiceSpeaker)) {
    AddVoiceLine(who, key);
    return;
  } else {
    character = KindCast<CGameCharacter>(FindSpawned(who));
  }
  // A name that finds no character arrives here as null, which ShowSpeech ignores.
  ShowSpeech(character, key);
}

void CDialogue::AddVoiceLine(const String& who, const String& key) {
  // The localised text is measured, not the key. Ten characters give 2.0 + 1.6 = 3.6 s; the line
  // itself still stores the key.
  const i32 length = CLocString(key).ToString().GetLength();
  const float d = length > 0 ? kVoiceSecondsPerChar * static_cast<float>(length) : 0.0f;
  const float shown = d < kVoiceLongText ? d + kVoiceBase : kVoiceLongest;
  TSmartPtr<CDialogueLine> line(new (std::nothrow) CDialogueLine(FindOrAddSpeaker(who), String(), key, shown));
  if (line) m_aVoice.Append(line);
}

void CDialogue::ShowSpeech(CGameCharacter* character, const String& key) {
  if (!character || character->IsDead()) return;
  StringW text(u"\"");
  String level;
  if (GetLevelText(key, level) && level != kMissingText) {
    StringW wide;
    wide.AssignWideFromUtf8(level.GetCStr());
    text += wide;
  } else {
    text += CLocString(key).ToString();
  }
  text += u"\"";
  character->ShowFloatingMessage(text, kRemarkColour, true, nullptr, nullptr, kRemarkSize, kRemarkLife);
}

void CDialogue::Skip() {
  // Timed lines go as readily as those waiting for the player.
  if (!m_aQueue.IsEmpty()) MoveFirst(m_aQueue, m_aShown);
}

void CDialogue::Update(float dt) {
  while (!m_aQueue.IsEmpty()) {
    CDialogueLine& first = *m_aQueue[0];
    const CDialogueSpeaker* speaker = first.m_Speaker.Get();
    const CGameCharacter* body = speaker ? KindCast<CGameCharacter>(speaker->m_Actor.Get()) : nullptr;
    if (body && body->IsDead()) {
      MoveFirst(m_aQueue, m_aShown);
      continue;
    }
    // Each line reached gets the whole step, not what the one before left over: with 0.1 s
    // remaining and a dt of 0.25, the next line starts at 0.25.
    first.m_fElapsed += dt;
    if (!first.IsOver()) break;
    // The next line starts counting with the same step.
    MoveFirst(m_aQueue, m_aShown);
  }
  for (u32 i = 0; i < m_aVoice.GetCount();) {
    CDialogueLine& line = *m_aVoice[i];
    line.m_fElapsed += dt;
    if (line.IsOver()) {
      // Removal puts another line at this index, so i advances only past a line that stays.
      m_aVoice.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

bool CDialogue::IsShowing() const {
  for (const TSmartPtr<CDialogueLine>& line : m_aQueue) {
    // The entire queue is searched, so a waiting line counts even while timed lines are still
    // ahead of it.
    if (line->m_fShownTime < 0.0f) return true;
  }
  return false;
}

void CDialogue::ClearLines() {
  m_aQueue.Clear();
  m_aShown.Clear();
  m_aVoice.Clear();
}

}  // namespace vost
