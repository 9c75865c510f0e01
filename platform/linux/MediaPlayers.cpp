/*
 * Follows the media players on the session bus and tells its handlers when music starts or stops
 * playing as a whole. Start subscribes to the signals and then asks for the names; each player
 * name found leads to a status request, and the answer fills in its entry in m_Players. Signals
 * later add, drop or update entries, and Changed compares the result with what was last told.
 * Pause goes to the connections that are playing.
 */
#include "platform/linux/MediaPlayers.h"

#include "platform/linux/DesktopBus.h"

#include <dbus/dbus.h>

#include <algorithm>

namespace vost {

namespace {

using namespace MediaPlayerMessages;

/// The players' names coming and going, from the bus itself.
constexpr const char* kOwnerRule =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0namespace='org.mpris.MediaPlayer2'";
/// The players' property changes.
constexpr const char* kPropertiesRule =
    "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "path='/org/mpris/MediaPlayer2',arg0='org.mpris.MediaPlayer2.Player'";

}  // namespace

// The signal handler and the waiting calls capture `this`, so both are withdrawn before the object
// goes. The bus must therefore still exist at this point.
CMediaPlayers::~CMediaPlayers() {
  if (!m_pBus) return;
  m_pBus->SetSignalHandler(nullptr);
  m_pBus->Forget(this);
}

// Also works with a null or unconnected bus: the list stays empty and IsPlaying answers false.
void CMediaPlayers::Start(CDesktopBus* bus) {
  m_pBus = bus;
  m_Players.clear();
  m_bStarted = false;
  if (bus && bus->IsConnected()) {
    bus->SetSignalHandler([this](DBusMessage* signal) { OnSignal(signal); });
    // The rules first: the bus answers in order, so no player that comes
    // after the list goes unseen.
    bus->AddMatch(kOwnerRule);
    bus->AddMatch(kPropertiesRule);
    const BusMessage list = CDesktopBus::NewCall(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "ListNames");
    bus->CallLater(list.get(), this, [this](DBusMessage* reply) { OnNames(reply); });
    // Answers that come in during this wait update m_Players, but m_bStarted is still false, so
    // Changed tells nobody.
    bus->WaitForAnswers(kFirstAnswerMs);
  }
  // What the first answers said is where the player starts, untold.
  m_bPlayingTold = IsPlaying();
  m_bStarted = true;
}

bool CMediaPlayers::IsPlaying() const {
  return std::any_of(m_Players.begin(), m_Players.end(),
                     [](const SPlayer& player) { return player.m_eStatus == EStatus::kPlaying; });
}

// Counts connections, not names: one connection that owns two player names counts once. Names that
// have not answered yet are left out.
u32 CMediaPlayers::GetPlayerCount() const {
  std::vector<std::string> owners;
  for (const SPlayer& player : m_Players) {
    if (!player.m_bAnswered) continue;
    if (std::find(owners.begin(), owners.end(), player.m_sOwner) == owners.end()) owners.push_back(player.m_sOwner);
  }
  return static_cast<u32>(owners.size());
}

// False means earlier Pause calls are still unanswered and nothing was sent. True does not mean
// that a player was asked: it is also the answer without a bus or with nothing playing.
bool CMediaPlayers::Pause() {
  if (m_uPausesWaiting > 0) return false;
  if (!m_pBus) return true;
  std::vector<std::string> asked;
  for (const SPlayer& player : m_Players) {
    if (player.m_eStatus != EStatus::kPlaying) continue;
    // To the connection itself, once however many names it owns.
    if (std::find(asked.begin(), asked.end(), player.m_sOwner) != asked.end()) continue;
    asked.push_back(player.m_sOwner);
    const BusMessage call = CDesktopBus::NewCall(player.m_sOwner.c_str(), kPlayerPath, kPlayerInterface, "Pause");
    // Only a call that was accepted is counted. The handler ignores what the reply says, so a
    // refusal also ends the wait.
    if (m_pBus->CallLater(call.get(), this, [this](DBusMessage*) { --m_uPausesWaiting; })) ++m_uPausesWaiting;
  }
  return true;
}

void CMediaPlayers::SetChangeHandler(const void* owner, ChangeHandler handler) {
  // One handler per owner: setting again replaces the old one in its place, so no owner is told
  // twice.
  for (SChangeHandler& known : m_ChangeHandlers) {
    if (known.m_pOwner != owner) continue;
    known.m_Handler = std::move(handler);
    return;
  }
  m_ChangeHandlers.push_back(SChangeHandler{owner, std::move(handler)});
}

void CMediaPlayers::RemoveChangeHandler(const void* owner) {
  std::erase_if(m_ChangeHandlers, [owner](const SChangeHandler& known) { return known.m_pOwner == owner; });
}

// A name can arrive both from the list and from a signal, so it is looked up before it is added. A
// new entry counts as stopped and unanswered until OnStatus fills it in; a known one is only asked
// again.
void CMediaPlayers::AddName(const char* name, const char* owner) {
  const auto known = std::find_if(m_Players.begin(), m_Players.end(),
                                  [name](const SPlayer& player) { return player.m_sName == name; });
  if (known == m_Players.end()) m_Players.push_back(SPlayer{name, owner, EStatus::kStopped, false});
  AskStatus(name);
}

void CMediaPlayers::AskStatus(const char* name) {
  const BusMessage call = CDesktopBus::NewGetProperty(name, kPlayerPath, kPlayerInterface, kStatusProperty);
  // The answer comes later, when `name` may no longer be valid, so the handler keeps its own copy.
  std::string player(name);
  m_pBus->CallLater(call.get(), this,
                    [this, player = std::move(player)](DBusMessage* reply) { OnStatus(player, reply); });
}

void CMediaPlayers::OnNames(DBusMessage* reply) {
  std::vector<std::string> names;
  if (!ReadNames(reply, names)) return;
  for (const std::string& name : names) {
    // The list holds names without their owners. The empty owner lets OnStatus accept whichever
    // connection answers and record it.
    if (IsPlayerName(name.c_str())) AddName(name.c_str(), "");
  }
}

void CMediaPlayers::OnStatus(const std::string& name, DBusMessage* reply) {
  EStatus status = EStatus::kStopped;
  const char* sender = reply ? dbus_message_get_sender(reply) : nullptr;
  // A name that does not answer, or answers something else, is no player.
  if (!sender || !ReadStatusReply(reply, status)) return;
  const auto known = std::find_if(m_Players.begin(), m_Players.end(),
                                  [&name](const SPlayer& player) { return player.m_sName == name; });
  // The name went, or went to another connection, since it was asked: the
  // answer speaks for a player that is gone.
  if (known == m_Players.end() || (!known->m_sOwner.empty() && known->m_sOwner != sender)) return;
  // The sender of a reply is the connection's unique name, such as :1.42, which is also what
  // signals carry. Storing it is what lets OnPropertiesChanged match them.
  known->m_sOwner = sender;
  known->m_eStatus = status;
  known->m_bAnswered = true;
  Changed();
}

void CMediaPlayers::OnSignal(DBusMessage* signal) {
  if (dbus_message_is_signal(signal, DBUS_INTERFACE_LOCAL, "Disconnected")) {
    // Without the connection no more news can come, so the players are dropped and a playing state
    // ends.
    m_Players.clear();
    Changed();
  } else if (dbus_message_is_signal(signal, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
    OnOwnerChanged(signal);
  } else if (dbus_message_is_signal(signal, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged")) {
    OnPropertiesChanged(signal);
  }
}

void CMediaPlayers::OnOwnerChanged(DBusMessage* signal) {
  SOwnerChange change;
  if (!ReadOwnerChange(signal, change) || !IsPlayerName(change.m_pName)) return;
  const std::string name(change.m_pName);
  // A name passing straight from :1.5 to :1.9 has both owners set: the old entry is removed, then
  // a fresh one is added and asked. Keeping the old entry would carry over the former owner's
  // status.
  if (change.m_pOldOwner[0]) {
    std::erase_if(m_Players, [&name](const SPlayer& player) { return player.m_sName == name; });
    Changed();
  }
  if (change.m_pNewOwner[0]) AddName(name.c_str(), change.m_pNewOwner);
}

void CMediaPlayers::OnPropertiesChanged(DBusMessage* signal) {
  const char* sender = nullptr;
  SStatusChange change;
  if (!ReadStatusChange(signal, sender, change)) return;
  // Only a known player's own connection speaks for it; one not yet
  // answered gives its state with its answer.
  std::vector<std::string> invalidated;
  // No early exit: one connection may own several player names, and the signal goes for all of
  // them.
  for (SPlayer& player : m_Players) {
    if (!player.m_bAnswered || player.m_sOwner != sender) continue;
    if (change.m_bChanged) player.m_eStatus = change.m_eStatus;
    if (change.m_bInvalidated) invalidated.push_back(player.m_sName);
  }
  // Asked only after the loop and from copied names, so the walk over m_Players is finished before
  // new calls go out.
  for (const std::string& name : invalidated) AskStatus(name.c_str());
  Changed();
}

// Handlers hear only of a change in the overall answer. If two players are playing and one pauses,
// IsPlaying stays true and nobody is told; when the second pauses too, they get false.
void CMediaPlayers::Changed() {
  if (!m_bStarted) return;
  const bool playing = IsPlaying();
  if (playing == m_bPlayingTold) return;
  // Set before the handlers run, so a call to Changed from inside one compares with the new state
  // and does not tell it again.
  m_bPlayingTold = playing;
  // A copy: a handler may replace or remove handlers.
  const std::vector<SChangeHandler> handlers = m_ChangeHandlers;
  for (const SChangeHandler& told : handlers) {
    if (told.m_Handler) told.m_Handler(playing);
  }
}

}  // namespace vost
