#pragma once

// CDBURL: a parsed node URL ("db-url"), such as "/game.ui.level_end": the path
// as segments plus two flags. Resolving it is CDBNodePtr's work; this class
// owns the text form, building from a node's place in the tree and printing.
//
// Text form: a leading "/" starts at the root, anything else at the node the
// URL is resolved against. Segments are separated by single dots. A dot right
// after a separator (or after the leading "/" or "..") is not a separator but
// the first character of the next segment, so no segment is ever empty and
// "a..b" is "a" and ".b". Only a leading ".." is the step to the parent, and
// only one can be written. A dot at the very end is dropped. Nothing is
// trimmed; "/" elsewhere and blanks are ordinary characters.
//
// The parameter-leaf flag marks the last segment as the name of a parameter of
// the resolved node instead of a child; it is never parsed from text, only
// set by the callers that read or write parameters by URL.
//
// The first kInlineSegments segments live inside the URL and a segment of up
// to 31 bytes inside its string, so that parsing a path such as
// "/game.ui.level_end" allocates nothing; deeper paths put the rest in an
// array, longer names in blocks of their own. A value type; one thread at a
// time.

#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBNodePtr;

class CDBURL {
 public:
  /// Flag bits.
  static constexpr u32 kRelative = 1u << 0;
  static constexpr u32 kParamLeaf = 1u << 1;

  /// Empty and absolute: names the root.
  CDBURL() = default;
  /// Parses `text`; null gives the empty absolute URL.
  CDBURL(const char* text) { Parse(text); }
  CDBURL(const String& text) { Parse(text.GetCStr()); }
  /// The absolute path of the node; empty when there is no node or its path
  /// cannot be built.
  explicit CDBURL(const CDBNodePtr& node) { SetFromNode(node); }

  /// Appends the segments of `text` to those held and sets the relative flag
  /// from it; the parameter-leaf flag is left alone. Null changes nothing.
  void Parse(const char* text);

  /// Replaces the URL by the absolute path of the node: one segment per level
  /// below the root (the root itself has none); a node outside any tree is the
  /// single segment of its name. False, leaving the URL empty and absolute, for
  /// a null reference or when a node on the way up (other than a database's
  /// root) has an empty name.
  bool SetFromNode(const CDBNodePtr& node);

  bool IsAbsolute() const { return (m_uFlags & kRelative) == 0; }
  bool IsParamLeaf() const { return (m_uFlags & kParamLeaf) != 0; }
  void SetParamLeaf(bool leaf);
  u32 GetFlags() const { return m_uFlags; }

  /// All segments, the parameter leaf included.
  u32 GetSegmentCount() const { return m_uCount; }
  /// The node segments: the segment count without the parameter leaf.
  u32 GetDepth() const;
  /// Node segment `index`, or the shared empty string at or past the depth
  /// (the leaf is never returned here).
  const String& GetSegment(u32 index) const;
  /// The parameter leaf's name, or the shared empty string when no leaf is
  /// marked.
  const String& GetLeafName() const;

  /// "/" for an absolute URL, then the node segments joined by "."; the leaf
  /// is left out. A relative URL has no leading ".".
  String ToString() const;

  /// Segments held inside the URL; the ones after them go to an array.
  static constexpr u32 kInlineSegments = 6;

 private:
  const String& Segment(u32 index) const {
    return index < kInlineSegments ? m_aInline[index] : m_Overflow[index - kInlineSegments];
  }
  /// Appends a segment of `length` bytes; false when it cannot be held.
  bool AppendSegment(const char* text, i32 length);
  void ClearSegments();

  String m_aInline[kInlineSegments];
  TArray<String> m_Overflow;
  u32 m_uCount = 0;
  u32 m_uFlags = 0;
};

}  // namespace vost
