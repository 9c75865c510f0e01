// Seeds of the session bus's message readers: the messages the desktop's
// services send, built and put in wire form by libdbus, the bus's own
// library.

#include "Seeds.h"

#include <dbus/dbus.h>

#include <iterator>
#include <vector>

namespace vost::fuzz {

namespace {

using Bytes = std::vector<u8>;

/// `message` in wire form, with a serial as the bus gives every message.
Bytes Marshal(DBusMessage* message, dbus_uint32_t serial) {
  // The serial must be set before marshalling because it is part of the header, and D-Bus treats
  // zero as invalid.
  dbus_message_set_serial(message, serial);
  char* data = nullptr;
  int length = 0;
  Bytes bytes;
  // When libdbus runs out of memory the result stays empty, and data is still null, which
  // dbus_free accepts.
  if (dbus_message_marshal(message, &data, &length)) bytes.assign(data, data + length);
  dbus_free(data);
  // Marshal uses up the caller's reference, so a message must not be touched after it is passed
  // in.
  dbus_message_unref(message);
  return bytes;
}

/// An answer of `sender` to the call numbered `serial`.
DBusMessage* NewReply(const char* sender, dbus_uint32_t serial) {
  DBusMessage* reply = dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN);
  // No call message exists to answer, so the reply serial, sender and destination are filled in by
  // hand.
  dbus_message_set_reply_serial(reply, serial);
  dbus_message_set_sender(reply, sender);
  dbus_message_set_destination(reply, ":1.3");
  return reply;
}

/// A properties Get's answer: a variant of the basic `type` holding `value`.
DBusMessage* NewVariantReply(const char* sender, int type, const void* value) {
  DBusMessage* reply = NewReply(sender, 9);
  // The container wants its content's signature as a terminated string; type codes are ASCII
  // letters, so DBUS_TYPE_STRING becomes "s".
  const char signature[2] = {static_cast<char>(type), '\0'};
  DBusMessageIter arguments, variant;
  dbus_message_iter_init_append(reply, &arguments);
  dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, signature, &variant);
  // libdbus reads through value according to type: a string needs the address of a char pointer, a
  // boolean the address of a dbus_bool_t.
  dbus_message_iter_append_basic(&variant, type, value);
  dbus_message_iter_close_container(&arguments, &variant);
  return reply;
}

// Mixes two player names with a unique name, the bus itself, an unrelated service and the bare
// player prefix with nothing after its dot. They travel as plain strings, so libdbus does not
// check them as bus names.
Bytes NameList() {
  DBusMessage* reply = NewReply(DBUS_SERVICE_DBUS, 4);
  const char* names[] = {
      DBUS_SERVICE_DBUS,         ":1.7",        "org.mpris.MediaPlayer2.vlc", "org.mpris.MediaPlayer2.vlc.instance2",
      "org.mpris.MediaPlayer2.", "org.a11y.Bus"};
  // libdbus takes the address of a pointer to the first element, which the array itself cannot
  // supply.
  const char** list = names;
  dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &list, static_cast<int>(std::size(names)),
                           DBUS_TYPE_INVALID);
  return Marshal(reply, 5);
}

// An empty owner means none: "" to ":1.7" is a name appearing, ":1.7" to "" is one going away.
Bytes OwnerChange(const char* name, const char* oldOwner, const char* newOwner) {
  DBusMessage* signal = dbus_message_new_signal(DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameOwnerChanged");
  dbus_message_set_sender(signal, DBUS_SERVICE_DBUS);
  dbus_message_append_args(signal, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner, DBUS_TYPE_STRING, &newOwner,
                           DBUS_TYPE_INVALID);
  return Marshal(signal, 6);
}

Bytes StatusReply(const char* status) { return Marshal(NewVariantReply(":1.7", DBUS_TYPE_STRING, &status), 7); }

/// A player's PropertiesChanged: its status among other properties, and
/// the status named again as invalidated.
Bytes StatusChange() {
  DBusMessage* signal =
      dbus_message_new_signal("/org/mpris/MediaPlayer2", DBUS_INTERFACE_PROPERTIES, "PropertiesChanged");
  dbus_message_set_sender(signal, ":1.7");
  const char* interface = "org.mpris.MediaPlayer2.Player";
  const char* status = "PlaybackStatus";
  const char* paused = "Paused";
  const char* volumeKey = "Volume";
  const double volume = 0.5;
  DBusMessageIter arguments, changed, entry, value, invalidated;
  dbus_message_iter_init_append(signal, &arguments);
  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &interface);
  // The signature given is the element's, so the body comes out as sa{sv}as: interface, changed
  // properties, invalidated names.
  dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &changed);
  // A dict entry takes no signature of its own; libdbus requires null here.
  dbus_message_iter_open_container(&changed, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  // Volume goes first, so a reader has to step over a double variant before it reaches the status.
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &volumeKey);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "d", &value);
  dbus_message_iter_append_basic(&value, DBUS_TYPE_DOUBLE, &volume);
  // Containers close innermost first; only then can entry and value be reused for the second
  // property.
  dbus_message_iter_close_container(&entry, &value);
  dbus_message_iter_close_container(&changed, &entry);
  dbus_message_iter_open_container(&changed, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &status);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &value);
  dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &paused);
  dbus_message_iter_close_container(&entry, &value);
  dbus_message_iter_close_container(&changed, &entry);
  dbus_message_iter_close_container(&arguments, &changed);
  dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "s", &invalidated);
  dbus_message_iter_append_basic(&invalidated, DBUS_TYPE_STRING, &status);
  dbus_message_iter_close_container(&arguments, &invalidated);
  return Marshal(signal, 8);
}

Bytes ScreenReaderReply() {
  // Must be dbus_bool_t, which is four bytes wide; libdbus would read past a one-byte C++ bool.
  const dbus_bool_t enabled = TRUE;
  return Marshal(NewVariantReply("org.a11y.Bus", DBUS_TYPE_BOOLEAN, &enabled), 9);
}

}  // namespace

void MakeBusSeeds() {
  const char* target = "BusMessages";
  SaveSeed(target, "names", NameList());
  // ":1.7" is also the sender of the status seeds, so the messages tell of one player's
  // connection.
  SaveSeed(target, "player-appears", OwnerChange("org.mpris.MediaPlayer2.vlc", "", ":1.7"));
  SaveSeed(target, "player-goes", OwnerChange("org.mpris.MediaPlayer2.vlc", ":1.7", ""));
  SaveSeed(target, "status-playing", StatusReply("Playing"));
  SaveSeed(target, "status-change", StatusChange());
  SaveSeed(target, "screen-reader", ScreenReaderReply());
}

}  // namespace vost::fuzz
