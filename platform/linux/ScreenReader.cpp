/*
 * Reads one property over the bus in a single blocking call, and turns its answer into yes or no.
 */
#include "platform/linux/ScreenReader.h"

#include "platform/linux/DesktopBus.h"

#include <dbus/dbus.h>

namespace vost::Platform {

bool AskScreenReader(CDesktopBus& bus) {
  if (!bus.IsConnected()) return false;
  const BusMessage call =
      CDesktopBus::NewGetProperty("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", "ScreenReaderEnabled");
  String error;
  const BusMessage reply = bus.CallAndWait(call.get(), kScreenReaderTimeoutMs, error);
  dbus_bool_t enabled = FALSE;
  // `enabled` counts only once the read succeeds; the error text goes unused.
  return CDesktopBus::ReadVariantReply(reply.get(), DBUS_TYPE_BOOLEAN, &enabled) && enabled;
}

}  // namespace vost::Platform
