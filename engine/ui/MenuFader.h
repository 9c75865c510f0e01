#pragma once

// CMenuFader: a menu's screen fade. Start sets it going from position 0 over
// a duration, with a flag and an optional callback for its end; a concrete
// menu advances and draws it. The fader holds a count on its callback until
// the next Start replaces it. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "ui/MenuCallback.h"

namespace vost {

class CMenuFader {
 public:
  CMenuFader() = default;
  virtual ~CMenuFader() = default;
  CMenuFader(const CMenuFader&) = delete;
  CMenuFader& operator=(const CMenuFader&) = delete;

  /// Takes a count on `callback` (may be null) and lets go of the previous
  /// one, then starts from position 0 over `duration` seconds.
  virtual void Start(const TSmartPtr<CMenuCallback>& callback, bool flag, float duration);

  float GetPosition() const { return m_fPosition; }
  float GetDuration() const { return m_fDuration; }
  bool GetFlag() const { return m_bFlag; }
  CMenuCallback* GetCallback() const { return m_spCallback.Get(); }

 protected:
  float m_fPosition = 0.0f;
  float m_fDuration = 0.0f;
  bool m_bFlag = false;
  TSmartPtr<CMenuCallback> m_spCallback;
};

}  // namespace vost
