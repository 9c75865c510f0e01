/*
 * Sends pass to the manager under the mailbox's key and are then echoed to local listeners;
 * unregistering cuts that path.
 */
#include "net/NetMailbox.h"

#include "net/NetManager.h"

namespace vost {

CNetMailbox::~CNetMailbox() {
  Unregister();
  // The events unlink their listeners as they go.
}

void CNetMailbox::Unregister() {
  if (m_pManager) m_pManager->UnregisterMailbox(this);
  // The manager's UnregisterMailbox only removes table entries, so the pointer is cleared here.
  m_pManager = nullptr;
}

void CNetMailbox::Send(const void* data, u32 size) {
  if (!m_pManager) return;
  m_Stats.CountOut(size);
  m_pManager->SendRaw(m_Key, data, size);
  if (m_EchoEvent.GetListenerCount() == 0) return;
  SNetMessage message;
  message.m_uTag = m_Key.m_uTag;
  message.m_uId = m_Key.m_uId;
  message.m_uSender = m_pManager->GetMyPlayerId();
  message.m_uSize = size;
  message.m_pData = data;
  m_EchoEvent.Fire(message, nullptr);
}

}  // namespace vost
