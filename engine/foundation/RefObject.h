#pragma once

// Intrusive reference counting.
//
// CRefObject carries the counted header {m_pProxy, m_uiRefCnt}. An object is
// created at count 0; the first TSmartPtr raises it to 1 and the last one to
// let go destroys the object. A release at count 0 does nothing, so an object
// that never met a smart pointer is deleted by its owner. Counts are plain
// fields: counted objects belong to one thread at a time.

#include "foundation/Object.h"
#include "foundation/ProxyObject.h"

namespace vost {

class CRefObject : public IObject {
 public:
  CRefObject() = default;
  // A copy is a new object: it starts unshared and without a proxy.
  CRefObject(const CRefObject&) : IObject() {}
  CRefObject& operator=(const CRefObject&) { return *this; }

  void AddRef() { ++m_uiRefCnt; }

  /// Drops one reference; destroys the object when the count reaches 0.
  /// Does nothing when the count is already 0.
  void Release() {
    if (m_uiRefCnt == 0) return;
    if (--m_uiRefCnt == 0) delete this;
  }

  // The proxy first and the count last: a derived class's first field of 4
  // bytes or fewer (the value of most variants) takes the 4 bytes after the
  // count, which would otherwise be padding. A database holds a value object
  // per parameter, by the hundred thousand.
  CProxyObject* m_pProxy = nullptr;
  u32 m_uiRefCnt = 0;

 protected:
  // The counted destructor's tail: every weak reference reads null from here on.
  ~CRefObject() override { CProxyObject::Detach(this); }
};

/// A counted pointer. T must derive from CRefObject.
template <typename T>
class TSmartPtr {
 public:
  TSmartPtr() = default;
  TSmartPtr(T* object) : m_pObject(object) { AddRef(); }
  TSmartPtr(const TSmartPtr& other) : m_pObject(other.m_pObject) { AddRef(); }
  template <typename U>
  TSmartPtr(const TSmartPtr<U>& other) : m_pObject(other.Get()) {
    AddRef();
  }
  ~TSmartPtr() { ReleaseHeld(); }

  TSmartPtr& operator=(T* object) {
    if (object == m_pObject) return *this;
    T* old = m_pObject;
    m_pObject = object;
    AddRef();
    // Released after the store, so a destructor that reaches back into this
    // pointer finds it already holding the new object.
    if (old) old->Release();
    return *this;
  }
  TSmartPtr& operator=(const TSmartPtr& other) { return *this = other.m_pObject; }

  void Reset() { *this = nullptr; }

  T* Get() const { return m_pObject; }
  T* operator->() const { return m_pObject; }
  T& operator*() const { return *m_pObject; }
  explicit operator bool() const { return m_pObject != nullptr; }

  friend bool operator==(const TSmartPtr& a, const TSmartPtr& b) { return a.m_pObject == b.m_pObject; }
  friend bool operator==(const TSmartPtr& a, const T* b) { return a.m_pObject == b; }

  T* m_pObject = nullptr;

 private:
  void AddRef() {
    if (m_pObject) m_pObject->AddRef();
  }
  void ReleaseHeld() {
    T* old = m_pObject;
    m_pObject = nullptr;
    if (old) old->Release();
  }
};

}  // namespace vost
