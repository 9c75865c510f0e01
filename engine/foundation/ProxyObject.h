#pragma once

// Weak-reference proxies.
//
// A proxy outlives its object: the object holds it once while alive and each
// TWeakPtr holds it once more; when the object dies the proxy's object pointer
// becomes null. Proxies come from a pool of 1024 with a stack of free entries
// (no allocation until the pool is exhausted); beyond it each proxy is
// allocated on its own. Main thread only.

#include "foundation/Types.h"

namespace vost {

class CRefObject;

class CProxyObject {
 public:
  static constexpr u32 kPoolCapacity = 1024;

  /// The object's proxy, made on first use. Adds only the object's own hold;
  /// a caller that keeps the proxy adds its own with AddHolder. Null when a
  /// proxy past the pool cannot be allocated.
  static CProxyObject* Get(CRefObject* object);

  /// Drops one holder; the last one returns a pool proxy to the free list or
  /// frees an individual one.
  static void Release(CProxyObject* proxy);

  /// Frees the pool at platform shutdown. Storage that held proxies still
  /// reference is kept until the last of them is released (or the process
  /// exits); afterwards every proxy is made on its own.
  static void ShutdownPool();

  /// Called at the end of a counted object's destruction.
  static void Detach(CRefObject* object);

  void AddHolder() { ++m_uiCount; }
  CRefObject* GetObject() const { return m_pObject; }
  u32 GetCount() const { return m_uiCount; }

  // Introspection for tests and statistics.
  static bool IsPoolProxy(const CProxyObject* proxy);
  static u32 GetPoolUsed();

  u32 m_uiCount;
  CRefObject* m_pObject;
};

}  // namespace vost
