/*
 * Turns raw D-Bus messages about media players into plain values, checking each argument's type
 * before reading it, since libdbus's basic getter does not check it. The message readers return
 * false on the wrong shape, and the two static helpers fill an SStatusChange once ReadStatusChange
 * has found the right interface and an array. Status texts from a Get and from a signal both go
 * through ParseStatus, so they are understood alike. Nothing is kept between calls.
 */
#include "platform/linux/MediaPlayerMessages.h"

#include "platform/linux/DesktopBus.h"

#include <dbus/dbus.h>

#include <cstring>

namespace vost::MediaPlayerMessages {

namespace {

constexpr const char* kNamePrefix = "org.mpris.MediaPlayer2.";

/// Reads the changed map (a{sv}) at `arguments` into `change`.
void ReadChangedMap(DBusMessageIter& arguments, SStatusChange& change) {
  // The caller has already checked that `arguments` stands at an array. Entries for other
  // properties, or of an unexpected type, are passed over without giving up the rest of the map.
  DBusMessageIter changed;
  dbus_message_iter_recurse(&arguments, &changed);
  for (; dbus_message_iter_get_arg_type(&changed) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&changed)) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&changed, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    // The order matters: the iterator moves from key to value only once the key matches, and the
    // type test then looks at the value.
    if (std::strcmp(key, kStatusProperty) != 0 || !dbus_message_iter_next(&entry) ||
        dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) {
      continue;
    }
    DBusMessageIter value;
    // The value is wrapped in a variant, so one more level must be opened to reach the string.
    dbus_message_iter_recurse(&entry, &value);
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_STRING) continue;
    const char* text = nullptr;
    dbus_message_iter_get_basic(&value, &text);
    // A text that is no known status leaves m_eStatus as it was and m_bChanged false, so the
    // receiver keeps the state it had.
    change.m_bChanged = ParseStatus(text, change.m_eStatus);
  }
}

/// Reads the invalidated list (as) at `arguments` into `change`.
void ReadInvalidatedList(DBusMessageIter& arguments, SStatusChange& change) {
  DBusMessageIter invalidated;
  dbus_message_iter_recurse(&arguments, &invalidated);
  for (; dbus_message_iter_get_arg_type(&invalidated) == DBUS_TYPE_STRING; dbus_message_iter_next(&invalidated)) {
    const char* name = nullptr;
    dbus_message_iter_get_basic(&invalidated, &name);
    if (std::strcmp(name, kStatusProperty) == 0) change.m_bInvalidated = true;
  }
}

}  // namespace

// The match is exact, including case. On false `status` is untouched, so a caller's starting value
// survives.
bool ParseStatus(const char* text, EStatus& status) {
  if (!text) return false;
  if (std::strcmp(text, "Playing") == 0) {
    status = EStatus::kPlaying;
  } else if (std::strcmp(text, "Paused") == 0) {
    status = EStatus::kPaused;
  } else if (std::strcmp(text, "Stopped") == 0) {
    status = EStatus::kStopped;
  } else {
    return false;
  }
  return true;
}

bool IsPlayerName(const char* name) {
  const size_t prefix = std::strlen(kNamePrefix);
  // The null test must come before the comparison. Once the prefix matches, name[prefix] is at
  // worst the ending zero, so the read stays inside the text; the bare prefix is refused.
  return name && std::strncmp(name, kNamePrefix, prefix) == 0 && name[prefix] != '\0';
}

// Adds to `names` without clearing it. An empty list is a good answer: it returns true and adds
// nothing.
bool ReadNames(DBusMessage* reply, std::vector<std::string>& names) {
  DBusMessageIter arguments;
  if (!reply || !dbus_message_iter_init(reply, &arguments) ||
      dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(&arguments) != DBUS_TYPE_STRING) {
    return false;
  }
  DBusMessageIter list;
  dbus_message_iter_recurse(&arguments, &list);
  for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING; dbus_message_iter_next(&list)) {
    const char* name = nullptr;
    dbus_message_iter_get_basic(&list, &name);
    names.emplace_back(name);
  }
  return true;
}

bool ReadOwnerChange(DBusMessage* signal, SOwnerChange& change) {
  const char* sender = signal ? dbus_message_get_sender(signal) : nullptr;
  if (!sender || std::strcmp(sender, DBUS_SERVICE_DBUS) != 0 ||
      !dbus_message_is_signal(signal, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
    return false;
  }
  // Fails unless the signal starts with three strings. The texts are not copied, so `change` must
  // not outlive the signal.
  return dbus_message_get_args(signal, nullptr, DBUS_TYPE_STRING, &change.m_pName, DBUS_TYPE_STRING,
                               &change.m_pOldOwner, DBUS_TYPE_STRING, &change.m_pNewOwner, DBUS_TYPE_INVALID);
}

bool ReadStatusReply(DBusMessage* reply, EStatus& status) {
  const char* text = nullptr;
  // The text is parsed only if the reply was read, and it points into the reply, which is why only
  // the parsed status leaves here.
  return CDesktopBus::ReadVariantReply(reply, DBUS_TYPE_STRING, &text) && ParseStatus(text, status);
}

// True means the signal concerns the player interface, not that it holds a status: a change of
// another property returns true with both flags false. `sender` may be written even when the
// answer is false.
bool ReadStatusChange(DBusMessage* signal, const char*& sender, SStatusChange& change) {
  if (!signal || !dbus_message_is_signal(signal, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged")) return false;
  sender = dbus_message_get_sender(signal);
  const char* path = dbus_message_get_path(signal);
  DBusMessageIter arguments;
  if (!sender || !path || std::strcmp(path, kPlayerPath) != 0 || !dbus_message_iter_init(signal, &arguments) ||
      dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_STRING) {
    return false;
  }
  const char* interface = nullptr;
  dbus_message_iter_get_basic(&arguments, &interface);
  // The first argument names the interface whose properties changed. Another interface on the same
  // object, such as org.mpris.MediaPlayer2, is refused here.
  if (std::strcmp(interface, kPlayerInterface) != 0 || !dbus_message_iter_next(&arguments) ||
      dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_ARRAY) {
    return false;
  }
  ReadChangedMap(arguments, change);
  // The invalidated list is optional here; without it the changed map still counts.
  if (dbus_message_iter_next(&arguments) && dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_ARRAY) {
    ReadInvalidatedList(arguments, change);
  }
  return true;
}

}  // namespace vost::MediaPlayerMessages
