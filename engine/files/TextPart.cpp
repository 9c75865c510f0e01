/*
 * Renders the parts of a compiled text and gathers the distinct units of its fixed text. A
 * variable first reads its value through the weak reference, then formats it by kind. Values that
 * are text ids can render further texts, so that path shares static counters which bound its depth
 * and total work.
 */
#include "files/TextPart.h"

#include "files/LocString.h"
#include "foundation/NumberFormat.h"

namespace vost {

i32 CTextVariable::ms_iNesting = 0;
i32 CTextVariable::ms_iNestedRenders = 0;
i32 CTextVariable::ms_iOpenScopes = 0;

namespace {

/// Formats with the default rules when the application has installed no
/// formatter (tools, tests).
class CFallbackNumberFormat final : public CNumberFormat {
 public:
  ~CFallbackNumberFormat() override = default;
};

// Searches the whole set for each unit, so only new ones are added: "hello" puts h, e, l and o
// into an empty set.
void AddMissingUnits(const StringW& text, TArray<u16>& set) {
  const char16_t* units = text.GetCStr();
  for (i32 i = 0; i < text.GetLength(); ++i) {
    const u16 unit = static_cast<u16>(units[i]);
    if (set.Find(unit) == TArray<u16>::kNotFound) set.Append(unit);
  }
}

}  // namespace

void CTextLiteral::CollectChars(TArray<u16>& set) const { AddMissingUnits(m_sText, set); }

void CTextVariable::Render(StringW& out) const {
  const CVariant* value = m_Value.Get();
  if (!value) return;
  switch (m_uKind) {
    case kTextFormatTimeHMS:
      out.AppendTimeHMS(value->AsFloat());
      break;
    case kTextFormatTimeMSh:
      out.AppendTimeMSh(false, value->AsFloat());
      break;
    case kTextFormatCurrency:
      AppendCurrency(out, value->AsInt(), 0);
      break;
    case kTextFormatCurrencyNoPrefix:
      AppendCurrency(out, value->AsInt(), CNumberFormat::kNoCurrency);
      break;
    case kTextFormatDecimal0:
    case kTextFormatDecimal1:
    case kTextFormatDecimal2:
      // The three kinds are consecutive, so the difference is the number of decimals: kind 7 gives
      // 7 - 5 = 2.
      out.AppendDecimal(static_cast<i32>(m_uKind - kTextFormatDecimal0), value->AsFloat());
      break;
    case kTextFormatLocString:
      AppendLocalised(out, value->ToString());
      break;
    default: {
      const String text = value->ToString();
      out.Append(StringW(text.GetCStr(), text.GetLength()));
      break;
    }
  }
}

void CTextVariable::AppendCurrency(StringW& out, i32 value, u32 flags) {
  static CFallbackNumberFormat s_Fallback;
  CNumberFormat* format = CNumberFormat::Instance();
  if (format && format->GetReplacement()) format = format->GetReplacement();
  if (!format) format = &s_Fallback;
  format->FormatIntW(value, out, flags);
}

void CTextVariable::AppendLocalised(StringW& out, const String& key) {
  // A variable rendered on its own, outside any text, opens its own allowance.
  CRenderScope scope;
  // Tested before either counter is raised, so returning here keeps the nesting balanced. Starting
  // from nesting 0, four levels render and a fifth adds nothing.
  if (ms_iNesting >= kMaxNesting || ms_iNestedRenders >= kMaxNestedRenders) return;
  // Not lowered again below, unlike the nesting: it totals the work under the outermost scope.
  ++ms_iNestedRenders;
  ++ms_iNesting;
  CLocString text(key);
  out.Append(text.ToString());
  --ms_iNesting;
}

}  // namespace vost
