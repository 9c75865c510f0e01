#pragma once

// CAIToken: the identity the AI compares without ever using it: the owner a
// task runs for (a task, a perception record, a character) and the subject a
// speech line was last asked about. Engine objects are held by their
// weak-reference proxy, which the token keeps counted: a proxy is never
// shared by two objects, so an object made later at a freed object's address
// is a different token, and the freed one still compares as itself. Tasks
// live as long as their controller and are held by address. The null token
// holds neither.
//
// A value type; making one from an object may make the object's proxy (from
// the proxy pool, allocated past it). Copies share the proxy. Main thread
// only, like the proxies.

#include "foundation/ProxyObject.h"

#include <cstddef>

namespace vost {

class CAITask;
class CRefObject;

class CAIToken {
 public:
  CAIToken() = default;
  CAIToken(std::nullptr_t) {}
  CAIToken(const CAITask* task) : m_pTask(task) {}
  /// The object's proxy; the null token when the object is null or no proxy
  /// can be made.
  CAIToken(CRefObject* object);
  CAIToken(const CAIToken& other);
  CAIToken& operator=(const CAIToken& other);
  ~CAIToken();

  bool IsNull() const { return !m_pTask && !m_pProxy; }
  /// The object while it lives; null for a task token or a destroyed object.
  CRefObject* GetObject() const { return m_pProxy ? m_pProxy->GetObject() : nullptr; }
  const CAITask* GetTask() const { return m_pTask; }

  friend bool operator==(const CAIToken& a, const CAIToken& b) {
    return a.m_pTask == b.m_pTask && a.m_pProxy == b.m_pProxy;
  }

 private:
  const CAITask* m_pTask = nullptr;
  CProxyObject* m_pProxy = nullptr;
};

}  // namespace vost
