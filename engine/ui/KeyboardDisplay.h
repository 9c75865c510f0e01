#pragma once

// CKeyboardDisplay: the on-screen keyboard's display object. The keyboard
// asks its layout query when a request starts: yes means the keys are laid
// out, and then the answer picks the second set of key tables over the
// first. The engine draws no keyboard (a desktop has a physical one): this
// display shows nothing and answers no; a platform or a test derives its
// own. Main thread only.

namespace vost {

class CKeyboardDisplay {
 public:
  CKeyboardDisplay() = default;
  virtual ~CKeyboardDisplay() = default;
  CKeyboardDisplay(const CKeyboardDisplay&) = delete;
  CKeyboardDisplay& operator=(const CKeyboardDisplay&) = delete;

  /// Whether the keys are laid out (and then, asked again, whether the
  /// second set of tables is the one shown).
  virtual bool QueryLayout() { return false; }
};

}  // namespace vost
