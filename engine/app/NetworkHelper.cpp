/*
 * Walks the system's interface list and gives back the IPv4 address of one named interface as
 * text, or a fixed message.
 */
#include "app/NetworkHelper.h"

#include "foundation/Runtime.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace vost {

String VOSTNetworkHelper::GetInterfaceAddress(const char* name) {
  String address("*** No WIFI address found ***");
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return address;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An entry can have no address, and an interface can have several entries; the family check is
    // what makes the cast below valid.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || StrCmp(entry->ifa_name, name) != 0) continue;
    char text[INET_ADDRSTRLEN];
    const in_addr& ip = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
    if (inet_ntop(AF_INET, &ip, text, sizeof(text))) address = text;
  }
  freeifaddrs(list);
  return address;
}

}  // namespace vost
