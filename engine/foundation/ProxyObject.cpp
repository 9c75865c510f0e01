#include "foundation/ProxyObject.h"

#include "foundation/Memory.h"
#include "foundation/RefObject.h"

#include <cstring>

namespace vost {

namespace {

// The one pool. Free entries are free_list[used .. capacity-1], used as a stack.
struct CProxyPool {
  bool initialised = false;
  bool growthAllowed = false;
  u32 capacity = 0;
  u32 used = 0;
  CProxyObject* proxies = nullptr;
  CProxyObject** freeList = nullptr;

  // Pool storage given up by a shutdown while weak references still held some
  // of its proxies; freed when the last of them lets go.
  CProxyObject* retired = nullptr;
  u32 retiredHeld = 0;

  ~CProxyPool() { Shutdown(); }

  void Init() {
    if (initialised) return;
    growthAllowed = true;
    proxies = static_cast<CProxyObject*>(Alloc(sizeof(CProxyObject) * CProxyObject::kPoolCapacity));
    freeList = static_cast<CProxyObject**>(Alloc(sizeof(CProxyObject*) * CProxyObject::kPoolCapacity));
    if (!proxies || !freeList) {
      // Without storage every proxy is made on its own.
      Free(proxies);
      Free(freeList);
      proxies = nullptr;
      freeList = nullptr;
      capacity = 0;
    } else {
      std::memset(static_cast<void*>(proxies), 0, sizeof(CProxyObject) * CProxyObject::kPoolCapacity);
      for (u32 i = 0; i < CProxyObject::kPoolCapacity; ++i) freeList[i] = &proxies[i];
      capacity = CProxyObject::kPoolCapacity;
    }
    used = 0;
    initialised = true;
  }

  bool InPool(const CProxyObject* p) const { return proxies && p >= proxies && p < proxies + capacity; }

  bool InRetired(const CProxyObject* p) const {
    return retired && p >= retired && p < retired + CProxyObject::kPoolCapacity;
  }

  void Shutdown() {
    const u32 size = capacity;
    capacity = 0;
    used = 0;
    if (!proxies) return;
    u32 held = 0;
    for (u32 i = size; i-- > 0;) {
      CProxyObject& p = proxies[i];
      if (p.m_uiCount == 0) continue;
      if (p.m_pObject) {
        // The object lets go of its proxy; weak references still holding it
        // read null from now on rather than a pointer nobody will clear.
        p.m_pObject->m_pProxy = nullptr;
        p.m_pObject = nullptr;
        --p.m_uiCount;
      }
      if (p.m_uiCount > 0) ++held;
    }
    Free(freeList);
    freeList = nullptr;
    if (held == 0) {
      Free(proxies);
    } else {
      // Only one shutdown is expected; a second one while the first storage is
      // still held keeps the older block alive for good (a bounded leak beats
      // a use after free).
      if (!retired) {
        retired = proxies;
        retiredHeld = held;
      }
    }
    proxies = nullptr;
  }
};

CProxyPool g_pool;

}  // namespace

CProxyObject* CProxyObject::Get(CRefObject* object) {
  if (!object) return nullptr;
  if (object->m_pProxy) return object->m_pProxy;
  g_pool.Init();
  CProxyObject* proxy = nullptr;
  if (g_pool.used < g_pool.capacity) {
    proxy = g_pool.freeList[g_pool.used++];
    proxy->m_uiCount = 0;
  } else if (g_pool.growthAllowed) {
    proxy = static_cast<CProxyObject*>(Alloc(sizeof(CProxyObject)));
    if (!proxy) return nullptr;
    proxy->m_uiCount = 0;
  }
  proxy->m_pObject = object;
  object->m_pProxy = proxy;
  ++proxy->m_uiCount;
  return proxy;
}

void CProxyObject::Release(CProxyObject* proxy) {
  if (!proxy || proxy->m_uiCount == 0) return;
  if (--proxy->m_uiCount > 0) return;
  g_pool.Init();
  if (g_pool.InPool(proxy)) {
    if (g_pool.used > 0) g_pool.freeList[--g_pool.used] = proxy;
    return;
  }
  if (g_pool.InRetired(proxy)) {
    if (--g_pool.retiredHeld == 0) {
      Free(g_pool.retired);
      g_pool.retired = nullptr;
    }
    return;
  }
  if (proxy->m_pObject) proxy->m_pObject->m_pProxy = nullptr;
  Free(proxy);
}

void CProxyObject::ShutdownPool() { g_pool.Shutdown(); }

void CProxyObject::Detach(CRefObject* object) {
  CProxyObject* proxy = object->m_pProxy;
  if (!proxy) return;
  object->m_pProxy = nullptr;
  proxy->m_pObject = nullptr;
  Release(proxy);
}

bool CProxyObject::IsPoolProxy(const CProxyObject* proxy) { return g_pool.InPool(proxy); }

u32 CProxyObject::GetPoolUsed() { return g_pool.used; }

}  // namespace vost
