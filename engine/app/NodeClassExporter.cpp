/*
 * Turns a database node into C++ source text: WriteClassDeclaration writes a class with a member
 * for each parameter of a known kind, and WriteClassImplementation writes the constructor that
 * gives those members their defaults. Both walk the node's parameters in index order and go
 * through GetParamTypeName, so a kind without a type word is left out of both. A node pointer that
 * holds nothing gives a class without parameters.
 */
#include "app/NodeClassExporter.h"

#include "foundation/VariantKinds.h"

namespace vost {

namespace {

// The widths include the comma that WriteParamDefault appends: "Real," is 5 characters and gets 11
// spaces.
constexpr i32 kTypeWidth = 16;
constexpr i32 kNameWidth = 24;

/// The value held by `value` when it is of kind `Kind` (its type record or a
/// descendant's), else null.
template <typename Kind>
const auto* ValueOf(const CVariant* value) {
  const Kind* kind = KindCast<Kind>(value);
  return kind ? kind->m_pValue : nullptr;
}

String Quoted(const char* prefix, const String& text) {
  String out(prefix);
  out.Append("\"");
  out.Append(text);
  out.Append("\"");
  return out;
}

}  // namespace

const char* GetParamTypeName(const CVariant* value) {
  if (!value) return "";
  static constexpr struct {
    const CRTTI* record;
    const char* type;
  } kTypes[] = {
      {&CVariantString::ms_RTTI, "String"}, {&CVariantStringW::ms_RTTI, "StringW"},
      {&CVariantReal::ms_RTTI, "Real"},     {&CVariantVec2::ms_RTTI, "Vec2"},
      {&CVariantVec3::ms_RTTI, "Vec3"},     {&CVariantBool::ms_RTTI, "bool"},
      {&CVariantI32::ms_RTTI, "I32"},       {&CVariantUI32::ms_RTTI, "UI32"},
      {&CVariantColor4::ms_RTTI, "Color4"},
  };
  // Exactly the kind's own record: a kind derived from one of these is not
  // known to be expressible the same way.
  const CRTTI* record = value->GetRTTI();
  for (const auto& entry : kTypes) {
    if (entry.record == record) return entry.type;
  }
  return "";
}

// Kinds match through KindCast, so descendants get a text too, unlike in GetParamTypeName. An
// empty result means that no kind matched; an empty string value still gives a pair of quotes and
// is not mistaken for that. A Real of 0.5 becomes REAL( 0.500000 ), since %f writes six decimals.
String GetParamDefaultText(const CVariant* value) {
  if (const String* text = ValueOf<CVariantString>(value)) return Quoted("", *text);
  if (const StringW* text = ValueOf<CVariantStringW>(value)) {
    String narrow;
    narrow.AssignFromWide(*text);
    return Quoted("L", narrow);
  }
  String out;
  if (const Real32* real = ValueOf<CVariantReal>(value)) {
    out.Format("REAL( %f )", double(*real));
  } else if (const bool* flag = ValueOf<CVariantBool>(value)) {
    out = *flag ? "true" : "false";
  } else if (const i32* signedValue = ValueOf<CVariantI32>(value)) {
    out.Format("%d", *signedValue);
  } else if (const u32* unsignedValue = ValueOf<CVariantUI32>(value)) {
    out.Format("%u", *unsignedValue);
  } else if (const Vec2* v2 = ValueOf<CVariantVec2>(value)) {
    out.Format("VEC2( %f, %f )", double(v2->x), double(v2->y));
  } else if (const Vec3* v3 = ValueOf<CVariantVec3>(value)) {
    out.Format("VEC3( %f, %f, %f )", double(v3->x), double(v3->y), double(v3->z));
  } else if (const Color4* color = ValueOf<CVariantColor4>(value)) {
    out.Format("COL4( %f, %f, %f )", double(color->r), double(color->g), double(color->b));
  }
  return out;
}

// Text already at or over the width is returned whole, so a long name shifts the columns but is
// not cut.
String PadRight(const String& text, i32 width) {
  String out(text);
  while (out.GetLength() < width) out.AppendChar(' ');
  return out;
}

void WriteParamDeclaration(CTextWriter& writer, const CVariant* value, const char* name) {
  const char* type = GetParamTypeName(value);
  if (!*type) return;
  // The longest type word, StringW, has 7 characters, so padding to 16 always leaves space before
  // the name. The padded temporary lives until Printf has returned.
  writer.Printf("%s%s;", PadRight(String(type), kTypeWidth).GetCStr(), name);
}

void WriteParamDefault(CTextWriter& writer, const CVariant* value, const char* name) {
  const String type(GetParamTypeName(value));
  const String text = GetParamDefaultText(value);
  if (type.IsEmpty() || text.IsEmpty()) return;
  writer.Printf("METADATA_EXTERNAL( %s%s%s );", PadRight(type + ",", kTypeWidth).GetCStr(),
                PadRight(String(name) + ",", kNameWidth).GetCStr(), text.GetCStr());
}

void WriteClassDeclaration(CTextWriter& writer, const CDBNodePtr& node, const char* className) {
  writer.Printf("class %s : public CDBNode", className);
  writer.OpenBlock();
  // Steps out one level so that "public:" lines up with the class line, then back in; the two
  // calls must stay paired or the rest of the block shifts.
  writer.Unindent();
  writer.WriteLine("public:");
  writer.Indent();
  writer.Printf("DBNODE_DECLARE( %s, CDBNode );", className);
  writer.Printf("CDBNodePtr Allocate() const { return new %s(); }", className);
  // The line feed inside the text and the writer's own line end leave an
  // empty line after the constructor.
  writer.Printf("%s();\n", className);
  writer.WriteLine("// parameters");
  const CMetaData* params = node.Get();
  for (u32 i = 0; params && i < params->Count(); ++i) {
    WriteParamDeclaration(writer, params->GetValueAt(i), params->GetNameAt(i));
  }
  writer.CloseBlock(true);
  writer.WriteNewlines(2);
}

void WriteClassImplementation(CTextWriter& writer, const CDBNodePtr& node, const char* className, const char* tag,
                              const char* kindName) {
  writer.Printf("DBNODE_IMPLEMENT( %s, SERIALIZE_ID(\"%s\"), \"%s\" );", className, tag, kindName);
  writer.WriteNewlines(1);
  writer.Printf("%s::%s()", className, className);
  writer.OpenBlock();
  const CMetaData* params = node.Get();
  for (u32 i = 0; params && i < params->Count(); ++i) {
    WriteParamDefault(writer, params->GetValueAt(i), params->GetNameAt(i));
  }
  writer.CloseBlock(false);
}

}  // namespace vost
