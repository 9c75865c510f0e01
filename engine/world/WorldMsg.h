#pragma once

// World messages: small stored objects addressed from one world id to
// another. A message is an auto-serialisable object (Serializable.h): each
// kind declares its fields as members after the base's two ids, so that its
// own fields come first in the stream and the ids last (target, then
// sender). GetFlags gives the routing the world applies (World.h,
// DispatchMessage): bits 0-3 the scope in a networked world (0 any peer, 1
// the host only, 2 the peer that owns the sender), 0x10000 send to the other
// peers, 0x20000 deliver here. Every kind of the engine delivers locally
// only.
//
// Kinds and their record tags (most-significant-first words, FourCC.h, so
// the bytes on disk are reversed): CWorldMsg "WMSG", WMsg_Spawn "WSpa",
// WMsg_Stream "WStr". A peer rebuilds a message through the "worldmsg"
// registry of the database, which RegisterWorldMessages fills.
//
// WMsg_Stream carries up to 1024 raw bytes after the ids (u16 count, bytes):
// it neither writes nor reads more. Its flags do not travel: one read from a
// stream has kSend added, as its peer sent it. Main thread only.

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/FourCC.h"
#include "foundation/MemoryStream.h"
#include "foundation/Serializable.h"
#include "foundation/Types.h"
#include "world/WorldLocator.h"

namespace vost {

class CDBManager;

class CWorldMsg : public CAutoSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// GetFlags: the scope bits and what they mean.
  static constexpr u32 kScopeMask = 0xF;
  static constexpr u32 kScopeAny = 0;
  static constexpr u32 kScopeHost = 1;
  static constexpr u32 kScopeOwner = 2;
  static constexpr u32 kSend = 0x10000;
  static constexpr u32 kDeliver = 0x20000;

  CWorldMsg() = default;

  virtual u32 GetFlags() const { return kDeliver; }

  u32 GetSender() const { return m_Sender.m_Value; }
  u32 GetTarget() const { return m_Target.m_Value; }
  void SetSender(u32 id) { m_Sender.m_Value = id; }
  void SetTarget(u32 id) { m_Target.m_Value = id; }

 private:
  TAutoMember<u32> m_Sender{*this};
  TAutoMember<u32> m_Target{*this};
};

/// The stream form of a locator member: the locator's own (WorldLocator.h).
bool ReadAutoMember(CChunkReader& reader, CWorldLocator& locator);
bool WriteAutoMember(CChunkWriter& writer, const CWorldLocator& locator);

/// Carries a spawn instance (name, transform, instance flags); the target
/// object applies it (CWorldObject::OnMessage).
class WMsg_Spawn : public CWorldMsg {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  WMsg_Spawn() = default;

  CWorldLocator& GetInstance() { return m_Instance.m_Value; }
  const CWorldLocator& GetInstance() const { return m_Instance.m_Value; }

 private:
  TAutoMember<CWorldLocator> m_Instance{*this};
};

class WMsg_Stream : public CWorldMsg {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The most payload bytes a message carries.
  static constexpr u32 kMaxPayload = 1024;

  explicit WMsg_Stream(u32 flags = kDeliver);

  u32 GetFlags() const override { return m_uFlags; }
  /// The ids, then the u16 count and the bytes; false above kMaxPayload
  /// (the count is checked first: nothing of the payload is taken).
  bool Read(CChunkReader& reader) override;
  /// The ids, then the u16 count and the bytes; false for a payload above
  /// kMaxPayload, which no reader would take.
  bool Write(CChunkWriter& writer) const override;

  /// The carried bytes.
  CMemoryStream& GetPayload() { return m_Payload; }
  const CMemoryStream& GetPayload() const { return m_Payload; }
  /// The payload's typed writer and reader, attached to it on first use
  /// (the reader without a header); both share the payload's position.
  CChunkWriter& GetWriter();
  CChunkReader& GetReader();

 private:
  CMemoryStream m_Payload{kMaxPayload};
  CChunkWriter m_Writer;
  CChunkReader m_Reader;
  u32 m_uFlags;
  bool m_bReaderAttached = false;
};

/// Inserts the message kinds into the database's "worldmsg" registry:
/// CWorldMsg, WMsg_Spawn, WMsg_Stream in that order. Nothing for null.
void RegisterWorldMessages(CDBManager* database);

}  // namespace vost
