#pragma once

// Typed events: an event source TEventHandler<E> and its listeners
// TEventListener<E>.
//
// A listener holds a counted callback (usually a member function of the object
// that embeds the listener) and remembers every source it is connected to; a
// source remembers its listeners. Whichever side dies first unlinks itself from
// the other, so neither ever calls or touches a dead partner.
//
// Every firing passes the event record and one pointer-sized extra argument:
// the platform's events pass the engine context there, other sources pass what
// their callers give them, often null.
//
// Firing is safe against change made by the handlers it calls: a listener
// connected when the firing reaches it is called exactly once; listeners
// removed, destroyed or appended mid-firing neither shift the firing past a
// later listener nor get called twice; the callback running, its listener and
// the source itself may all be destroyed inside a handler. Firing allocates
// nothing: its cursor lives on the stack and is linked into the source so that
// removals can move it.
//
// Allocation: the two link arrays grow on Connect; Bind allocates the callback.
// Not locked: a source and its listeners belong to one thread. Neither side may
// move in memory once connected (the other side points at it), so neither is
// copyable, and neither may live by value in a container that moves its
// elements bitwise.

#include "foundation/Array.h"
#include "foundation/Assert.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

#include <atomic>
#include <new>
#include <type_traits>

namespace vost {

/// The context family (the engine context the platform passes with its events)
/// belongs to the application frame; events only hand the pointer on.
class CContext;

template <typename E>
class TEventHandler;
template <typename E>
class TEventListener;

/// A counted callback that a listener calls with (event, extra).
template <typename E>
class TEventCallback : public CRefObject {
 public:
  virtual void Invoke(const E& event, CContext* extra) = 0;
};

/// Calls one member function of a target object. A virtual member is looked up
/// at each call, so the override of the target's class runs. The target is not
/// counted: the listener that holds this callback normally lives inside it.
template <typename E, typename T, typename R>
class TMemberCallback final : public TEventCallback<E> {
 public:
  using Member = R (T::*)(const E&, CContext*);

  TMemberCallback(T* target, Member member) : m_pTarget(target), m_pMember(member) {}

  void Invoke(const E& event, CContext* extra) override { (m_pTarget->*m_pMember)(event, extra); }

 private:
  T* m_pTarget;
  Member m_pMember;
};

template <typename E>
class TEventListener {
 public:
  TEventListener() = default;
  TEventListener(const TEventListener&) = delete;
  TEventListener& operator=(const TEventListener&) = delete;

  /// Unlinks from every source, then releases the callback.
  ~TEventListener() {
    DisconnectAll();
    m_aSources.Clear();
    m_spCallback.Reset();
  }

  /// Makes a new callback that calls `member` on `target` and replaces the
  /// previous callback, which is released (a call of it already running
  /// finishes safely). `member` may belong to a base class of the target.
  /// False when the callback cannot be allocated: the listener is then
  /// unbound and hears nothing.
  template <typename Target, typename Owner, typename R>
  bool Bind(Target* target, R (Owner::*member)(const E&, CContext*)) {
    static_assert(std::is_base_of_v<Owner, Target>, "the member must belong to the target's class");
    VOST_ASSERT(target && member);
    SetCallback(new (std::nothrow) TMemberCallback<E, Owner, R>(target, member));
    return IsBound();
  }

  /// Replaces the callback with `callback` (null unbinds).
  void SetCallback(TEventCallback<E>* callback) { m_spCallback = callback; }
  void Unbind() { m_spCallback.Reset(); }

  bool IsBound() const { return static_cast<bool>(m_spCallback); }
  TEventCallback<E>* GetCallback() const { return m_spCallback.Get(); }

  u32 GetSourceCount() const { return m_aSources.GetCount(); }
  bool IsConnectedTo(const TEventHandler<E>& source) const {
    return m_aSources.Find(&source) != TArray<TEventHandler<E>*>::kNotFound;
  }

  /// Removes this listener from every source it is connected to.
  void DisconnectAll() {
    while (!m_aSources.IsEmpty()) {
      TEventHandler<E>* source = m_aSources[m_aSources.GetCount() - 1];
      m_aSources.RemoveAt(m_aSources.GetCount() - 1);
      source->DropListener(this);
    }
  }

 private:
  friend class TEventHandler<E>;

  void DropSource(TEventHandler<E>* source) {
    u32 index = m_aSources.Find(source);
    if (index != TArray<TEventHandler<E>*>::kNotFound) m_aSources.RemoveAt(index);
  }

  // Firings of one event type nest like calls, and no two at the same depth
  // run at once; deeper than this they share the last slot.
  static constexpr u32 kTrackedDepths = 8;

  TSmartPtr<TEventCallback<E>> m_spCallback;
  TArray<TEventHandler<E>*> m_aSources;
  // Serial of the last firing that reached this listener, one per nesting
  // depth, so that a listener reconnected mid-firing is not called a second
  // time by that firing, even after a nested firing has reached it too.
  u64 m_auiReached[kTrackedDepths] = {};
};

template <typename E>
class TEventHandler {
 public:
  TEventHandler() = default;
  TEventHandler(const TEventHandler&) = delete;
  TEventHandler& operator=(const TEventHandler&) = delete;

  /// Unlinks every listener. Firings of this source still running (this is
  /// destroyed from inside a handler) stop as soon as that handler returns.
  ~TEventHandler() {
    for (SFiring* f = m_pFirings; f; f = f->m_pOuter) f->m_bSourceGone = true;
    for (TEventListener<E>* listener : m_aListeners) listener->DropSource(this);
    m_aListeners.Clear();
  }

  /// Appends `listener` and records this source in it. Connecting a listener
  /// twice is ignored (true). False, with neither side linked, when either
  /// array cannot grow.
  bool Connect(TEventListener<E>& listener) {
    if (listener.IsConnectedTo(*this)) return true;
    if (!listener.m_aSources.Append(this)) return false;
    if (!m_aListeners.Append(&listener)) {
      listener.DropSource(this);
      return false;
    }
    return true;
  }

  /// Removes `listener` from this source and this source from it. False when
  /// it was not connected.
  bool Disconnect(TEventListener<E>& listener) {
    if (!listener.IsConnectedTo(*this)) return false;
    listener.DropSource(this);
    DropListener(&listener);
    return true;
  }

  /// Calls every bound listener with (event, extra) in connection order.
  /// Listeners connected by a handler during the firing are called in it too.
  void Fire(const E& event, CContext* extra = nullptr) {
    constexpr u32 kLastDepth = TEventListener<E>::kTrackedDepths - 1;
    const u32 depth = ms_uiFiringDepth < kLastDepth ? ms_uiFiringDepth : kLastDepth;
    ++ms_uiFiringDepth;
    SFiring firing{0, NextFiringSerial(), m_pFirings, false};
    m_pFirings = &firing;
    while (firing.m_uiNext < m_aListeners.GetCount()) {
      TEventListener<E>* listener = m_aListeners[firing.m_uiNext++];
      u64& reached = listener->m_auiReached[depth];
      if (reached == firing.m_uiSerial) continue;
      reached = firing.m_uiSerial;
      // Held for the call: the handler may rebind or destroy its listener.
      TSmartPtr<TEventCallback<E>> callback = listener->m_spCallback;
      if (!callback) continue;
      callback->Invoke(event, extra);
      if (firing.m_bSourceGone) break;  // nothing of this source may be touched
    }
    if (!firing.m_bSourceGone) m_pFirings = firing.m_pOuter;
    --ms_uiFiringDepth;
  }

  u32 GetListenerCount() const { return m_aListeners.GetCount(); }
  TEventListener<E>* GetListener(u32 index) const { return m_aListeners[index]; }
  bool IsConnected(const TEventListener<E>& listener) const {
    return m_aListeners.Find(&listener) != TArray<TEventListener<E>*>::kNotFound;
  }

 private:
  friend class TEventListener<E>;

  // One per running Fire of this source, innermost first.
  struct SFiring {
    u32 m_uiNext;  // index of the next listener to reach
    u64 m_uiSerial;
    SFiring* m_pOuter;
    bool m_bSourceGone;
  };

  static u64 NextFiringSerial() { return ms_uiFiringSerial.fetch_add(1, std::memory_order_relaxed) + 1; }

  // Takes `listener` out of the list; running firings keep pointing at the
  // listener they would reach next. The storage goes once the list is empty.
  void DropListener(TEventListener<E>* listener) {
    u32 index = m_aListeners.Find(listener);
    if (index == TArray<TEventListener<E>*>::kNotFound) return;
    m_aListeners.RemoveAt(index);
    for (SFiring* f = m_pFirings; f; f = f->m_pOuter) {
      if (index < f->m_uiNext) --f->m_uiNext;
    }
    if (m_aListeners.IsEmpty()) m_aListeners.Clear();
  }

  TArray<TEventListener<E>*> m_aListeners;
  SFiring* m_pFirings = nullptr;
  inline static std::atomic<u64> ms_uiFiringSerial{0};
  // Firings of this event type running on this thread.
  inline static thread_local u32 ms_uiFiringDepth = 0;
};

}  // namespace vost
