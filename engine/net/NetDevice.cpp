/*
 * Gives a platform without a network its do-nothing device: opening raises no event, and joining a
 * lobby yields null.
 */
#include "net/NetDevice.h"

namespace vost {

VOST_DEFINE_RTTI(INetRoom, "INetRoom", CRefObject);
VOST_DEFINE_RTTI(INetLobby, "INetLobby", CRefObject);

CNetDevice::~CNetDevice() = default;

void CNetDevice::Open(i32, INetDeviceListener*) {}

String CNetDevice::GetLobbyName(i32) { return String(); }

TSmartPtr<INetLobby> CNetDevice::JoinLobby(const char*, const char*) { return nullptr; }

}  // namespace vost
