#pragma once

// A weak reference: reads the object while it lives, null afterwards.

#include "foundation/RefObject.h"

namespace vost {

template <typename T>
class TWeakPtr {
 public:
  TWeakPtr() = default;
  TWeakPtr(T* object) { Assign(object); }
  TWeakPtr(const TWeakPtr& other) : m_pProxy(other.m_pProxy) {
    if (m_pProxy) m_pProxy->AddHolder();
  }
  ~TWeakPtr() { Reset(); }

  TWeakPtr& operator=(T* object) {
    Assign(object);
    return *this;
  }
  TWeakPtr& operator=(const TWeakPtr& other) {
    if (other.m_pProxy == m_pProxy) return *this;
    Reset();
    m_pProxy = other.m_pProxy;
    if (m_pProxy) m_pProxy->AddHolder();
    return *this;
  }

  /// The object, or null once it was destroyed (or when nothing is held).
  T* Get() const { return m_pProxy ? static_cast<T*>(m_pProxy->GetObject()) : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  void Reset() {
    CProxyObject* proxy = m_pProxy;
    m_pProxy = nullptr;
    if (proxy) CProxyObject::Release(proxy);
  }

  CProxyObject* GetProxy() const { return m_pProxy; }

 private:
  void Assign(T* object) {
    if (!object) {
      Reset();
      return;
    }
    CProxyObject* proxy = CProxyObject::Get(object);
    if (proxy == m_pProxy) return;
    Reset();
    // Out of memory no proxy could be made: the reference stays empty.
    if (!proxy) return;
    m_pProxy = proxy;
    m_pProxy->AddHolder();
  }

  CProxyObject* m_pProxy = nullptr;
};

}  // namespace vost
