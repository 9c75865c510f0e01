/*
 * Searches, visits and prints scene-graph trees. The searches and ForEach share one recursive
 * walk, FindFirst, whose predicate stops it by returning true or, by returning false throughout,
 * lets it reach every object. The lookups that give a matrix or a weak reference start from
 * FindByName, so the first name match in walk order decides their result. DebugPrint recurses on
 * its own, because it carries a depth, and builds its lines in a fixed buffer.
 */
#include "scenegraph/SGUtil.h"

#include "foundation/Log.h"
#include "foundation/Variant.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatial.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vost::SG {

namespace {

/// Depth-first, pre-order: the first object `match` accepts.
template <typename F>
CSGObject* FindFirst(CSGObject* node, const F& match) {
  // A null entry in a child list ends here as an empty subtree.
  if (!node) return nullptr;
  // The node is used again after `match` returns, so a predicate or visitor must not destroy it,
  // nor change a child list that is being walked.
  if (match(node)) return node;
  if (const CSGGroup* group = KindCast<CSGGroup>(node)) {
    for (const TSmartPtr<CSGObject>& child : group->m_aChildren) {
      if (CSGObject* found = FindFirst(child.Get(), match)) return found;
    }
  }
  return nullptr;
}

// --- DebugPrint ---------------------------------------------------------------------

/// The line buffer every printed line is built in, "\r\n" included.
constexpr size_t kLineSize = 512;

class CLineBuilder {
 public:
  void Append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (m_uUsed >= kLineSize - 1) return;
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(m_aText + m_uUsed, kLineSize - m_uUsed, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what fitted, hence the cap: with 500 used and 30
    // wanted, 11 characters fit and the count becomes 511, after which Append does nothing.
    if (wanted > 0) m_uUsed = std::min(kLineSize - 1, m_uUsed + static_cast<size_t>(wanted));
  }
  const char* GetText() const { return m_aText; }

 private:
  char m_aText[kLineSize] = {};
  size_t m_uUsed = 0;
};

/// Two spaces per level, as a printf width, which is an int: a depth past
/// what it can count stands at the widest margin it holds.
int Indent(u32 depth) { return static_cast<int>(std::min<u32>(depth, INT_MAX / 2) * 2); }

// An entry with a null value still prints its name, with no kind before it and nothing after the
// equals sign. Strings are quoted, so an empty one looks different from that.
void PrintProperties(const CSGObject& object, ILog& log, u32 depth) {
  for (u32 i = 0; i < object.Count(); ++i) {
    const CVariant* value = object.GetValueAt(i);
    const CClassRecord* record = value ? value->GetClassRecord() : nullptr;
    const char* kind = record && record->m_pszKindName ? record->m_pszKindName : "";
    const String text = value ? value->ToString() : String();
    CLineBuilder line;
    line.Append("%*s%s%s%s", Indent(depth), "", kind, *kind ? " " : "", object.GetNameAt(i));
    if (value && value->IsString()) {
      line.Append(" = \"%s\"\r\n", text.GetCStr());
    } else {
      line.Append(" = %s\r\n", text.GetCStr());
    }
    // Goes through "%s" because names and values may contain percent signs.
    log.Log("%s", line.GetText());
  }
}

// `node` must not be null: it is dereferenced at once, so DebugPrint and the child loop both test
// first.
void PrintObject(CSGObject* node, ILog& log, bool spatial, bool properties, u32 depth) {
  const CSGSpatialBlock* block = node->GetSpatial();
  CLineBuilder line;
  line.Append("[%s](%s%s) '%s'", node->GetRTTI()->m_pszName, node->IsHidden() ? "H" : " ",
              block && block->m_bDirty ? "D" : " ", node->m_strName.GetCStr());
  if (spatial && block) {
    const Vec3& l = block->m_Local.m_Transform.Translation();
    // Read as stored: on a line marked D the world position may predate the local one.
    const Vec3& w = block->m_World.m_Transform.Translation();
    const CBoundSphere& bound = block->m_Local.m_Sphere;
    line.Append(" L(%.2f,%.2f,%.2f) W(%.2f,%.2f,%.2f)", l.x, l.y, l.z, w.x, w.y, w.z);
    line.Append(" BP(%.2f,%.2f,%.2f) BR(%.2f)", bound.m_vCentre.x, bound.m_vCentre.y, bound.m_vCentre.z,
                bound.m_fRadius);
  }
  line.Append("\r\n");
  // The margin is added outside the line buffer, so depth uses up none of its 511 characters.
  log.Log("%*s%s", Indent(depth), "", line.GetText());
  if (properties) PrintProperties(*node, log, depth + 1);
  if (const CSGGroup* group = KindCast<CSGGroup>(node)) {
    for (const TSmartPtr<CSGObject>& child : group->m_aChildren) {
      if (child) PrintObject(child.Get(), log, spatial, properties, depth + 1);
    }
  }
}

}  // namespace

CSGObject* FindByName(CSGObject* node, const char* text) {
  if (!text) return nullptr;
  return FindFirst(node, [text](CSGObject* object) { return strcasecmp(object->m_strName.GetCStr(), text) == 0; });
}

CSGObject* FindByType(CSGObject* node, const CRTTI* type) {
  return FindFirst(node, [type](CSGObject* object) { return IsKindOf(object, type); });
}

// Adds to whatever `out` already holds; it is not cleared first.
void FindAllByPrefix(CSGObject* node, const char* text, TArray<CSGObject*>& out) {
  const size_t length = text ? std::strlen(text) : 0;
  // Never matches, so the walk visits every object.
  FindFirst(node, [&](CSGObject* object) {
    const String& name = object->m_strName;
    // The length test comes first so that memcmp stays inside a shorter name: "Bip" takes "Bip01",
    // but neither "Bi" nor "bip01".
    if (static_cast<size_t>(name.GetLength()) >= length && std::memcmp(name.GetCStr(), text ? text : "", length) == 0) {
      out.Append(object);
    }
    return false;
  });
}

bool GetWorldMatrixByName(CSGObject* node, const char* text, Matrix43& out) {
  CSGObject* found = FindByName(node, text);
  if (!KindCast<CSGNode>(found) && !KindCast<CSGSpatial>(found)) return false;
  // Copies the matrix as the last transform update left it; nothing is recomposed here.
  out = found->GetSpatial()->m_World.m_Transform;
  return true;
}

// Only the first name match is tried: if it is not a CSGSpatial, the reference ends up null even
// when a later object of the same name is one.
void FindSpatialRef(TWeakPtr<CSGSpatial>& reference, CSGObject* node, const char* text) {
  reference = KindCast<CSGSpatial>(FindByName(node, text));
}

TWeakPtr<CSGSpatial> GetSpatialRef(CSGObject* node, const char* text) {
  TWeakPtr<CSGSpatial> reference;
  FindSpatialRef(reference, node, text);
  return reference;
}

Vec3 GetSpatialPosition(const TWeakPtr<CSGSpatial>& reference) {
  const CSGSpatial* spatial = reference.Get();
  return spatial ? spatial->m_Spatial.GetWorldPosition() : Vec3{};
}

void ForEach(CSGObject* node, Visitor visitor, void* user) {
  FindFirst(node, [visitor, user](CSGObject* object) {
    visitor(object, user);
    return false;
  });
}

bool SetHidden(CSGObject* node) { return node && node->SetHidden(true); }

bool SetVisible(CSGObject* node) { return node && node->SetHidden(false); }

void DebugPrint(CSGObject* node, ILog* log, bool spatial, bool properties, u32 depth) {
  // With a null log the tree is still walked and every line formatted, but the output goes to this
  // local log.
  CStdLog discard;
  ILog& out = log ? *log : discard;
  if (!node) {
    out.Log("WARNING: SG::DebugPrint( NULL )\r\n");
    return;
  }
  PrintObject(node, out, spatial, properties, depth);
}

void DebugPrint(CSGObject* node, bool spatial) {
  CStdLog log;
  DebugPrint(node, &log, spatial, false, 0);
}

}  // namespace vost::SG
