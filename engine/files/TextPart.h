#pragma once

// The pieces a compiled localised text is made of: CTextLiteral (fixed text)
// and CTextVariable (a live value shown in one of the format kinds). A
// template (CTextTemplate) renders its parts in order.
//
// A variable follows one database parameter's value object through a weak
// reference: changes made to that value in place show in the next rendering;
// once the value object is gone (the parameter removed or replaced by a new
// object) the variable renders nothing. One variable is shared by the variable
// table and every template that names it.
//
// Counted objects. Rendering allocates only as the output grows (and, for the
// "LOCSTRING" kind, a temporary localised string). Main thread only.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Variant.h"
#include "foundation/WeakPtr.h"

namespace vost {

/// How a variable shows its value. The lexicon names them (see
/// CLocaleManager::GetFormatKind).
enum ETextFormat : u32 {
  kTextFormatPlain = 0,             // the value's text
  kTextFormatTimeHMS = 1,           // "TIME_HHMMSS": hh:mm:ss of seconds
  kTextFormatTimeMSh = 2,           // "TIME_MMSSMS": mm:ss.hh of seconds
  kTextFormatCurrency = 3,          // "CURRENCY": "$1,234"
  kTextFormatCurrencyNoPrefix = 4,  // "CURRENCY_NOPREFIX": "1,234"
  kTextFormatDecimal0 = 5,          // "DECIMAL_0"
  kTextFormatDecimal1 = 6,          // "DECIMAL_1"
  kTextFormatDecimal2 = 7,          // "DECIMAL_2"
  kTextFormatLocString = 8,         // "LOCSTRING": the value is a text id
};

class CTextPart : public CRefObject {
 public:
  /// Appends the part's text to `out`.
  virtual void Render(StringW& out) const = 0;
  /// Appends to `set` each unit of the part's fixed text that it does not
  /// hold yet, in text order. Live values add nothing.
  virtual void CollectChars(TArray<u16>& set) const = 0;

 protected:
  ~CTextPart() override = default;
};

class CTextLiteral : public CTextPart {
 public:
  explicit CTextLiteral(const StringW& text) : m_sText(text) {}

  void Render(StringW& out) const override { out.Append(m_sText); }
  void CollectChars(TArray<u16>& set) const override;

  const StringW& GetText() const { return m_sText; }

 protected:
  ~CTextLiteral() override = default;

 private:
  StringW m_sText;
};

class CTextVariable : public CTextPart {
 public:
  /// Nesting of "LOCSTRING" values at which a further one renders nothing, so
  /// that texts naming each other through variables cannot recurse for ever.
  /// Kept small: in a cycle each level multiplies the work by the number of
  /// such placeholders in the text, and real texts nest one or two deep.
  static constexpr i32 kMaxNesting = 4;
  /// "LOCSTRING" values one outermost text may render in all, at any depth;
  /// past it a further one renders nothing. The depth limit alone still lets
  /// a text that names itself k times render about k^4 texts.
  static constexpr i32 kMaxNestedRenders = 256;

  /// Held while a text renders: the outermost one opens a fresh allowance of
  /// kMaxNestedRenders for everything rendered inside it.
  class CRenderScope {
   public:
    CRenderScope() {
      if (ms_iOpenScopes++ == 0) ms_iNestedRenders = 0;
    }
    ~CRenderScope() { --ms_iOpenScopes; }
    CRenderScope(const CRenderScope&) = delete;
    CRenderScope& operator=(const CRenderScope&) = delete;
  };

  /// Follows `value` (not owned) and shows it as `kind` (an ETextFormat; any
  /// other number shows the plain text).
  CTextVariable(CVariant* value, u32 kind) : m_Value(value), m_uKind(kind) {}

  void Render(StringW& out) const override;
  void CollectChars(TArray<u16>&) const override {}

  /// The value followed, or null once it is gone.
  CVariant* GetValue() const { return m_Value.Get(); }
  u32 GetKind() const { return m_uKind; }

 protected:
  ~CTextVariable() override = default;

 private:
  /// The currency kinds through the global number formatter (or the
  /// replacement installed in it).
  static void AppendCurrency(StringW& out, i32 value, u32 flags);
  /// The "LOCSTRING" kind: the localised text of the id `key`.
  static void AppendLocalised(StringW& out, const String& key);

  TWeakPtr<CVariant> m_Value;
  u32 m_uKind;

  /// "LOCSTRING" renderings in progress, those made under the outermost
  /// open text, and the texts rendering (main thread only).
  static i32 ms_iNesting;
  static i32 ms_iNestedRenders;
  static i32 ms_iOpenScopes;
};

}  // namespace vost
