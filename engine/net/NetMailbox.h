#pragma once

// CNetMailbox: one named channel of game messages through the network
// manager. What one player sends through a mailbox goes to every other player
// of the room, where it reaches the mailbox of the same key; the sender hears
// its own messages only through the echo event. A listener that wants every
// message of the mailbox connects to both events.
//
// The key's tag must be neither "netm" nor "netp" (the manager's own), and no
// other mailbox of the process should use the key: a later registration takes
// the key over.
//
// Owned by its user. Either of a mailbox and its manager may be destroyed
// first: a manager going clears the manager pointer of every mailbox it holds,
// and a mailbox going removes itself from its manager and disconnects its
// listeners. Allocates only through its events. Main thread only.

#include "foundation/Event.h"
#include "net/NetTypes.h"

namespace vost {

class CNetManager;

class CNetMailbox {
 public:
  explicit CNetMailbox(const SNetMailboxKey& key) : m_Key(key) {}
  ~CNetMailbox();
  CNetMailbox(const CNetMailbox&) = delete;
  CNetMailbox& operator=(const CNetMailbox&) = delete;

  /// Sends `size` bytes (at most 4096; more are dropped by the manager) to
  /// the room and fires the echo event. Nothing while unregistered. The sent
  /// counters rise and the echo fires also when nothing could be sent.
  void Send(const void* data, u32 size);

  /// Other players' messages for this key.
  TEventHandler<SNetMessage>& GetReceiveEvent() { return m_ReceiveEvent; }
  /// This side's own messages, with the local player id as sender.
  TEventHandler<SNetMessage>& GetEchoEvent() { return m_EchoEvent; }

  /// Leaves the manager (nothing while unregistered): the key is free for
  /// another mailbox, and sends go nowhere until the next registration.
  void Unregister();

  const SNetMailboxKey& GetKey() const { return m_Key; }
  /// Null while unregistered.
  CNetManager* GetManager() const { return m_pManager; }
  /// Payload counters (header not counted).
  const SNetStats& GetStats() const { return m_Stats; }

 private:
  friend class CNetManager;

  TEventHandler<SNetMessage> m_ReceiveEvent;
  TEventHandler<SNetMessage> m_EchoEvent;
  SNetMailboxKey m_Key;
  CNetManager* m_pManager = nullptr;
  SNetStats m_Stats;
};

}  // namespace vost
