#include "files/TextTemplate.h"

#include "files/TextVariableTable.h"

#include <new>

namespace vost {

CTextTemplate::CTextTemplate(const StringW& text, const CTextVariableTable& variables) { Parse(text, variables); }

void CTextTemplate::Render(StringW& out) const {
  const CTextVariable::CRenderScope scope;
  for (const TSmartPtr<CTextPart>& part : m_Parts) part->Render(out);
}

void CTextTemplate::AddLiteral(const StringW& text) {
  TSmartPtr<CTextPart> literal(new (std::nothrow) CTextLiteral(text));
  if (literal) m_Parts.Append(literal);
}

void CTextTemplate::AddPlaceholder(const String& name, const CTextVariableTable& variables) {
  TSmartPtr<CTextVariable> variable = variables.GetVariable(name);
  if (variable) m_Parts.Append(TSmartPtr<CTextPart>(variable.Get()));
}

void CTextTemplate::Parse(const StringW& text, const CTextVariableTable& variables) {
  const char16_t* units = text.GetCStr();
  const i32 length = text.GetLength();
  bool hasBrace = false;
  for (i32 i = 0; i < length && !hasBrace; ++i) hasBrace = units[i] == u'{';
  if (!hasBrace) {
    AddLiteral(text);
    return;
  }

  // Runs of plain units are copied whole; `runStart` is where the current run
  // (literal text outside a placeholder, the name inside one) begins.
  StringW literal;
  bool inside = false;
  i32 runStart = 0;
  auto takeLiteralRun = [&](i32 end) {
    if (!inside && end > runStart) literal.Append(units + runStart, end - runStart);
  };
  for (i32 i = 0; i < length; ++i) {
    if (units[i] == u'{') {
      // A "{" inside an open placeholder starts its name afresh.
      takeLiteralRun(i);
      if (!literal.IsEmpty()) {
        AddLiteral(literal);
        literal.Clear();
      }
      inside = true;
      runStart = i + 1;
    } else if (units[i] == u'}') {
      if (inside) {
        // Names are ASCII: each unit keeps its low 8 bits.
        const String name(units + runStart, i - runStart);
        if (!name.IsEmpty()) AddPlaceholder(name, variables);
        inside = false;
      } else {
        takeLiteralRun(i);  // a stray "}" is dropped
      }
      runStart = i + 1;
    }
  }
  // A placeholder still open at the end is dropped with its name.
  takeLiteralRun(length);
  if (!literal.IsEmpty()) AddLiteral(literal);
}

}  // namespace vost
