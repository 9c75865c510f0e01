#include "platform/linux/MediaPlayers.h"

#include "platform/linux/DesktopBus.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstring>

namespace vost {

namespace {

constexpr const char* kNamePrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kPlayerPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kStatusProperty = "PlaybackStatus";

/// The players' names coming and going, from the bus itself.
constexpr const char* kOwnerRule =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0namespace='org.mpris.MediaPlayer2'";
/// The players' property changes.
constexpr const char* kPropertiesRule =
    "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "path='/org/mpris/MediaPlayer2',arg0='org.mpris.MediaPlayer2.Player'";

bool IsPlayerName(const char* name) {
  const size_t prefix = std::strlen(kNamePrefix);
  return name && std::strncmp(name, kNamePrefix, prefix) == 0 && name[prefix] != '\0';
}

/// The status a PlaybackStatus text names; false for any other text.
bool ParseStatus(const char* text, CMediaPlayers::EStatus& status) {
  if (!text) return false;
  if (std::strcmp(text, "Playing") == 0) {
    status = CMediaPlayers::EStatus::kPlaying;
  } else if (std::strcmp(text, "Paused") == 0) {
    status = CMediaPlayers::EStatus::kPaused;
  } else if (std::strcmp(text, "Stopped") == 0) {
    status = CMediaPlayers::EStatus::kStopped;
  } else {
    return false;
  }
  return true;
}

/// What a PropertiesChanged signal's changed map and invalidated list say
/// of the playback status.
struct SStatusChange {
  bool m_bChanged = false;
  bool m_bInvalidated = false;
  CMediaPlayers::EStatus m_eStatus = CMediaPlayers::EStatus::kStopped;
};

/// Reads the signal's arguments (interface, a{sv} changed, as invalidated)
/// after its interface; false when they are not of that shape.
bool ReadStatusChange(DBusMessageIter& arguments, SStatusChange& change) {
  if (!dbus_message_iter_next(&arguments) || dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_ARRAY) {
    return false;
  }
  DBusMessageIter changed;
  dbus_message_iter_recurse(&arguments, &changed);
  for (; dbus_message_iter_get_arg_type(&changed) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&changed)) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&changed, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    if (std::strcmp(key, kStatusProperty) != 0 || !dbus_message_iter_next(&entry) ||
        dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) {
      continue;
    }
    DBusMessageIter value;
    dbus_message_iter_recurse(&entry, &value);
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_STRING) continue;
    const char* text = nullptr;
    dbus_message_iter_get_basic(&value, &text);
    change.m_bChanged = ParseStatus(text, change.m_eStatus);
  }
  if (dbus_message_iter_next(&arguments) && dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_ARRAY) {
    DBusMessageIter invalidated;
    dbus_message_iter_recurse(&arguments, &invalidated);
    for (; dbus_message_iter_get_arg_type(&invalidated) == DBUS_TYPE_STRING; dbus_message_iter_next(&invalidated)) {
      const char* name = nullptr;
      dbus_message_iter_get_basic(&invalidated, &name);
      if (std::strcmp(name, kStatusProperty) == 0) change.m_bInvalidated = true;
    }
  }
  return true;
}

}  // namespace

CMediaPlayers::~CMediaPlayers() {
  if (!m_pBus) return;
  m_pBus->SetSignalHandler(nullptr);
  m_pBus->Forget(this);
}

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

u32 CMediaPlayers::GetPlayerCount() const {
  std::vector<std::string> owners;
  for (const SPlayer& player : m_Players) {
    if (std::find(owners.begin(), owners.end(), player.m_sOwner) == owners.end()) owners.push_back(player.m_sOwner);
  }
  return static_cast<u32>(owners.size());
}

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
    if (m_pBus->CallLater(call.get(), this, [this](DBusMessage*) { --m_uPausesWaiting; })) ++m_uPausesWaiting;
  }
  return true;
}

void CMediaPlayers::SetChangeHandler(const void* owner, ChangeHandler handler) {
  m_pChangeOwner = owner;
  m_ChangeHandler = std::move(handler);
}

void CMediaPlayers::RemoveChangeHandler(const void* owner) {
  if (m_pChangeOwner != owner) return;
  m_pChangeOwner = nullptr;
  m_ChangeHandler = nullptr;
}

void CMediaPlayers::AskStatus(const char* name) {
  const BusMessage call = CDesktopBus::NewGetProperty(name, kPlayerPath, kPlayerInterface, kStatusProperty);
  std::string player(name);
  m_pBus->CallLater(call.get(), this,
                    [this, player = std::move(player)](DBusMessage* reply) { OnStatus(player, reply); });
}

void CMediaPlayers::OnNames(DBusMessage* reply) {
  DBusMessageIter arguments;
  if (!reply || !dbus_message_iter_init(reply, &arguments) ||
      dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_ARRAY) {
    return;
  }
  DBusMessageIter names;
  dbus_message_iter_recurse(&arguments, &names);
  for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING; dbus_message_iter_next(&names)) {
    const char* name = nullptr;
    dbus_message_iter_get_basic(&names, &name);
    if (IsPlayerName(name)) AskStatus(name);
  }
}

void CMediaPlayers::OnStatus(const std::string& name, DBusMessage* reply) {
  const char* text = nullptr;
  EStatus status = EStatus::kStopped;
  const char* owner = reply ? dbus_message_get_sender(reply) : nullptr;
  // A name that does not answer, or answers something else, is no player.
  if (!owner || !CDesktopBus::ReadVariantReply(reply, DBUS_TYPE_STRING, &text) || !ParseStatus(text, status)) return;
  const auto known = std::find_if(m_Players.begin(), m_Players.end(),
                                  [&name](const SPlayer& player) { return player.m_sName == name; });
  if (known != m_Players.end()) {
    known->m_sOwner = owner;
    known->m_eStatus = status;
  } else {
    m_Players.push_back(SPlayer{name, owner, status});
  }
  Changed();
}

void CMediaPlayers::OnSignal(DBusMessage* signal) {
  if (dbus_message_is_signal(signal, DBUS_INTERFACE_LOCAL, "Disconnected")) {
    m_Players.clear();
    Changed();
  } else if (dbus_message_is_signal(signal, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
    OnOwnerChanged(signal);
  } else if (dbus_message_is_signal(signal, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged")) {
    OnPropertiesChanged(signal);
  }
}

void CMediaPlayers::OnOwnerChanged(DBusMessage* signal) {
  // Only the bus itself speaks for its names.
  const char* sender = dbus_message_get_sender(signal);
  if (!sender || std::strcmp(sender, DBUS_SERVICE_DBUS) != 0) return;
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (!dbus_message_get_args(signal, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner, DBUS_TYPE_STRING,
                             &newOwner, DBUS_TYPE_INVALID) ||
      !IsPlayerName(name)) {
    return;
  }
  if (oldOwner[0]) {
    std::erase_if(m_Players, [name](const SPlayer& player) { return player.m_sName == name; });
    Changed();
  }
  if (newOwner[0]) AskStatus(name);
}

void CMediaPlayers::OnPropertiesChanged(DBusMessage* signal) {
  const char* sender = dbus_message_get_sender(signal);
  const char* path = dbus_message_get_path(signal);
  DBusMessageIter arguments;
  if (!sender || !path || std::strcmp(path, kPlayerPath) != 0 || !dbus_message_iter_init(signal, &arguments) ||
      dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_STRING) {
    return;
  }
  const char* interface = nullptr;
  dbus_message_iter_get_basic(&arguments, &interface);
  SStatusChange change;
  if (std::strcmp(interface, kPlayerInterface) != 0 || !ReadStatusChange(arguments, change)) return;
  // Only a known player's own connection speaks for it; one not yet
  // answered gives its state with its answer.
  std::vector<std::string> invalidated;
  for (SPlayer& player : m_Players) {
    if (player.m_sOwner != sender) continue;
    if (change.m_bChanged) player.m_eStatus = change.m_eStatus;
    if (change.m_bInvalidated) invalidated.push_back(player.m_sName);
  }
  for (const std::string& name : invalidated) AskStatus(name.c_str());
  Changed();
}

void CMediaPlayers::Changed() {
  if (!m_bStarted) return;
  const bool playing = IsPlaying();
  if (playing == m_bPlayingTold) return;
  m_bPlayingTold = playing;
  if (m_ChangeHandler) {
    // A copy: the handler may replace itself.
    const ChangeHandler handler = m_ChangeHandler;
    handler(playing);
  }
}

}  // namespace vost
