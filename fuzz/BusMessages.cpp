// Fuzz target: the session bus's messages as the desktop's services send
// them, through every reader of the media players (the bus's list of names
// and its news of names changing hands, a player's playback status as an
// answer and as a change) and of the screen reader's answer.
//
// Input: one message in the bus's wire form. libdbus checks it as it checks
// every message it reads off the bus (dbus_message_demarshal), so the
// readers see what a peer could send them. Beyond not crashing, it checks
// that:
// - the names a list gives are as many as the list holds, each a text;
// - an owner change names a name and both owners;
// - a status read is one of the three, and a change that gives none says
//   so; a change names its sender;
// - a boolean answer is true or false;
// - nothing allocated is kept.

#include "common/FuzzCheck.h"
#include "foundation/Memory.h"
#include "platform/linux/DesktopBus.h"
#include "platform/linux/MediaPlayerMessages.h"

#include <dbus/dbus.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::MediaPlayerMessages;
using vost::fuzz::Check;

namespace {

bool IsStatus(EStatus status) {
  return status == EStatus::kStopped || status == EStatus::kPaused || status == EStatus::kPlaying;
}

/// The number of elements of the message's first argument when it is an
/// array; -1 otherwise.
int FirstArrayLength(DBusMessage* message) {
  DBusMessageIter arguments;
  if (!dbus_message_iter_init(message, &arguments) || dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_ARRAY) {
    return -1;
  }
  DBusMessageIter list;
  dbus_message_iter_recurse(&arguments, &list);
  int count = 0;
  for (; dbus_message_iter_get_arg_type(&list) != DBUS_TYPE_INVALID; dbus_message_iter_next(&list)) ++count;
  return count;
}

void ReadEverything(DBusMessage* message) {
  std::vector<std::string> names;
  if (ReadNames(message, names)) {
    Check(static_cast<int>(names.size()) == FirstArrayLength(message));
    for (const std::string& name : names) IsPlayerName(name.c_str());
  }

  SOwnerChange owners;
  if (ReadOwnerChange(message, owners)) {
    Check(owners.m_pName && owners.m_pOldOwner && owners.m_pNewOwner);
    IsPlayerName(owners.m_pName);
  }

  EStatus status = EStatus::kStopped;
  if (ReadStatusReply(message, status)) Check(IsStatus(status));

  const char* sender = nullptr;
  SStatusChange change;
  if (ReadStatusChange(message, sender, change)) {
    Check(sender != nullptr);
    Check(IsStatus(change.m_eStatus));
    if (!change.m_bChanged) Check(change.m_eStatus == EStatus::kStopped);
  }

  dbus_bool_t enabled = 7;
  if (CDesktopBus::ReadVariantReply(message, DBUS_TYPE_BOOLEAN, &enabled)) Check(enabled == TRUE || enabled == FALSE);
  const char* text = nullptr;
  if (CDesktopBus::ReadVariantReply(message, DBUS_TYPE_STRING, &text)) Check(text != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > INT_MAX) return 0;
  const i64 blocks = GetLiveBlockCount();
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* message = dbus_message_demarshal(reinterpret_cast<const char*>(data), static_cast<int>(size), &error);
  dbus_error_free(&error);
  if (message) {
    ReadEverything(message);
    dbus_message_unref(message);
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
