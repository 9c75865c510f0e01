#pragma once

// CDialogue: the game world's queue of spoken lines, embedded in the world.
// Conversation lines are shown one after the other in the HUD's dialogue box
// with the speaker's portrait (the first queued line is the one on screen);
// voice lines of the off-screen speaker "tami" are timed each on its own and
// shown beside the player; remarks float over a character's head. It also
// keeps the speakers, each with its portrait tiles and, when it has one, the
// world object that is its body. The flow instructions "f_actor", "f_dialog",
// "f_dia" and "f_comment" fill it, the AI makes characters speak through it,
// the in-game HUD reads and dismisses its lines, and while a line waits for
// the player (IsShowing) scripts wait, the controls are off and the player
// takes no damage.
//
// CDialogueSpeaker and CDialogueLine are counted objects with weak
// references: the lists count them, a line holds its speaker weakly and
// speakers and lines hold world objects weakly. Portrait tiles belong to the
// shared tile map and are held weakly. The world clears the three line
// lists whenever it reads a world node; speakers stay for the world's life.
// Main thread only: the world's update, the flow instructions, the AI and
// the HUD all run in the game tick and draw.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameCharacter;
class CGameWorld;
class CPlateTile;
class CWorldObject;
class IGameServices;

/// One who speaks: a name that lines refer to, what the HUD shows of it and
/// its body in the world.
class CDialogueSpeaker : public CRefObject {
 public:
  explicit CDialogueSpeaker(const String& name) : m_sName(name) {}

  /// The tile named portrait base + "_" + `expression`, else the portrait
  /// tile (may be null).
  CPlateTile* GetPortrait(const String& expression) const;

  TWeakPtr<CWorldObject> m_Actor;
  /// Compared without regard to letter case.
  String m_sName;
  /// The localisation key of the name the HUD shows.
  String m_sDisplayName;
  /// The base name of the speaker's tiles.
  String m_sPortraitBase;
  /// base + "_NEUTRAL", else base; base + "_ORB".
  TWeakPtr<CPlateTile> m_PortraitTile;
  TWeakPtr<CPlateTile> m_OrbTile;
  /// Whose shared tile map the expressions are found in: those of the
  /// dialogue's world when the speaker was added; null finds none.
  IGameServices* m_pServices = nullptr;
};

/// One line: who says it, the text key and how long it stays.
class CDialogueLine : public CRefObject {
 public:
  /// A shown time at or below this keeps the line until the player
  /// dismisses it.
  static constexpr float kUntilDismissed = -1.0f;

  CDialogueLine(CDialogueSpeaker* speaker, const String& expression, const String& text, float shownTime)
      : m_Speaker(speaker), m_sExpression(expression), m_sText(text), m_fShownTime(shownTime) {}

  /// Whether the line's time has run out (never for one kept until
  /// dismissed).
  bool IsOver() const { return m_fShownTime > kUntilDismissed && m_fElapsed >= m_fShownTime; }

  TWeakPtr<CDialogueSpeaker> m_Speaker;
  /// The object a voice line is shown beside; none means the local player.
  TWeakPtr<CWorldObject> m_Attached;
  /// Selects the portrait tile.
  String m_sExpression;
  /// The localisation key (the literal text in a level that is not yet
  /// localised).
  String m_sText;
  float m_fElapsed = 0.0f;
  float m_fShownTime = 0.0f;
  /// The HUD's: the line's screen position is set, and the smoothed
  /// position of a voice line.
  bool m_bPlaced = false;
  Vec2 m_vScreenPosition;
};

class CDialogue {
 public:
  /// The speaker of voice lines, who is never on screen.
  static constexpr const char* kVoiceSpeaker = "tami";

  CDialogue() = default;
  CDialogue(const CDialogue&) = delete;
  CDialogue& operator=(const CDialogue&) = delete;
  virtual ~CDialogue();

  /// The owning world; the world sets it when it loads.
  void SetWorld(CGameWorld* world) { m_pWorld = world; }
  CGameWorld* GetWorld() const { return m_pWorld; }

  /// The speaker of that name (letter case aside), appended when new.
  CDialogueSpeaker* FindOrAddSpeaker(const String& name);
  /// Sets up the speaker `who` ("f_actor"): its body is the local player for
  /// "local_actor", else the object the locator named `act` spawned (none
  /// for an empty name or nothing found); display name `txt`, tiles after
  /// `gen`.
  void SetActor(const String& who, const String& act, const String& gen, const String& txt);
  /// Queues a conversation line ("f_dialog").
  void AddLine(const String& who, const String& expression, const String& text, float shownTime);
  /// Queues the line of a "speaker.expression.key" command ("f_dia");
  /// anything but three parts, and a level text that is not written yet,
  /// queue nothing.
  void AddDiaLine(const String& command, float shownTime);
  /// A remark ("f_comment") over the character `who` names: the owner for an
  /// empty name, the local player for "local_actor", else what the locator
  /// of that name spawned; "tami" adds a voice line instead.
  void Comment(const String& who, const String& key, CGameCharacter* owner);
  /// A voice line of `who` shown for 1.6 s plus 0.2 s a character of the
  /// key's text, at most 6 s.
  void AddVoiceLine(const String& who, const String& key);
  /// The key's text in quotes floats over a living character for 4 s.
  void ShowSpeech(CGameCharacter* character, const String& key);
  /// The first queued line goes to the shown lines.
  void Skip();
  /// Counts the first queued line (and those after it that `dt` reaches once
  /// it has gone) and every voice line; lines whose time ran out, or whose
  /// speaking character died, leave.
  void Update(float dt);
  /// Whether some queued line waits for the player (a negative shown time).
  bool IsShowing() const;
  /// Empties the queue, the shown and the voice lines; the speakers stay.
  void ClearLines();

  const TArray<TSmartPtr<CDialogueLine>>& GetQueue() const { return m_aQueue; }
  const TArray<TSmartPtr<CDialogueLine>>& GetShownLines() const { return m_aShown; }
  const TArray<TSmartPtr<CDialogueLine>>& GetVoiceLines() const { return m_aVoice; }
  const TArray<TSmartPtr<CDialogueSpeaker>>& GetSpeakers() const { return m_aSpeakers; }

 private:
  /// The object the locator `name` of the world's locators spawned, or null.
  CWorldObject* FindSpawned(const String& name) const;
  /// Whether the world node's "script.locale" says the level's texts are its
  /// own, and that text of `key` ("#" when missing).
  bool GetLevelText(const String& key, String& text) const;

  TArray<TSmartPtr<CDialogueLine>> m_aQueue;
  TArray<TSmartPtr<CDialogueLine>> m_aShown;
  TArray<TSmartPtr<CDialogueLine>> m_aVoice;
  TArray<TSmartPtr<CDialogueSpeaker>> m_aSpeakers;
  CGameWorld* m_pWorld = nullptr;
};

}  // namespace vost
