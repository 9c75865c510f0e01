#pragma once

// CTextReveal: a typewriter text. Each update that gathers more than 0.15
// seconds reveals one more character (never more than one per update; the
// rest of the time carries over), and the shown text is the revealed part
// followed by one flickering random capital (A to Y, from the platform's
// random source) until the whole text shows. A reveal runs count 0, 1, ...,
// length + 1 and is done from length + 1 on; Finish ends it at once, the
// whole text showing.
//
// Holds its two texts; no other allocation. Main thread only.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CTextReveal {
 public:
  /// Seconds per revealed character.
  static constexpr float kStep = 0.15f;

  CTextReveal() = default;

  /// Restarts with `text`.
  void SetText(const StringW& text);
  void Update(float dt);
  /// Refreshes, then answers the shown text.
  const StringW& GetShownText();
  const StringW& GetFullText() const { return m_sFull; }
  /// True from count length + 1 on.
  bool IsDone() const;
  /// Ends the reveal: the whole text shows and the reveal is done.
  void Finish();
  /// Rebuilds the shown text from the count.
  void Refresh();

  u32 GetCount() const { return m_uiCount; }

 private:
  StringW m_sFull;
  StringW m_sShown;
  u32 m_uiCount = 0;
  float m_fTimer = 0.0f;
};

}  // namespace vost
