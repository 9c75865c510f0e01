#pragma once

// IPlatformListener: a small hook object the platform context keeps and hands
// out. Dispatch runs OnDispatch and then OnDispatched with the same
// arguments; every other operation is empty in the base. No allocation, no
// locking; the platform context owns it.

namespace vost {

class IPlatformListener {
 public:
  virtual ~IPlatformListener() = default;

  virtual void OnAttach() {}
  /// Calls OnDispatch, then OnDispatched, both with `arguments`.
  virtual void Dispatch(void* arguments) {
    OnDispatch(arguments);
    OnDispatched(arguments);
  }
  virtual void OnDispatch(void*) {}
  virtual void OnNotify(void*) {}
  virtual void OnDispatched(void*) {}
};

}  // namespace vost
