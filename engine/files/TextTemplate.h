#pragma once

// CTextTemplate: a localised text compiled once into parts, so that showing it
// only appends them. "{name}" in the source becomes the variable of that name
// as the variable table holds it at compile time; a name the table lacks, an
// empty "{}" and a "{" left open at the end drop out of the compiled text. A
// text without any "{" is kept whole, "}" included; in a text with one, no
// brace is ever shown (there is no escape) and a "}" outside a placeholder is
// ignored.
//
// Counted; owned by the string table that holds it, which localised strings
// reach only weakly. Holds counted references to its parts (shared variables
// included). Allocates the part list (grown by 8) and the literal parts. Main
// thread only.

#include "files/TextPart.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CTextVariableTable;

class CTextTemplate : public CRefObject {
 public:
  /// Compiles `text` against `variables` (Parse).
  CTextTemplate(const StringW& text, const CTextVariableTable& variables);

  /// Appends every part's rendering to `out` (which is not cleared first).
  void Render(StringW& out) const;

  /// Appends a fixed text part.
  void AddLiteral(const StringW& text);
  /// Appends the variable `name` of `variables`; nothing when it has none.
  void AddPlaceholder(const String& name, const CTextVariableTable& variables);

  u32 GetPartCount() const { return m_Parts.GetCount(); }
  /// The part at `index` (below the count).
  CTextPart* GetPart(u32 index) const { return m_Parts[index].Get(); }

 protected:
  ~CTextTemplate() override = default;

 private:
  void Parse(const StringW& text, const CTextVariableTable& variables);

  TArray<TSmartPtr<CTextPart>> m_Parts;
};

}  // namespace vost
