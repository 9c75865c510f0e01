/*
 * Reads, writes and copies the three marker kinds, each as the spatial part followed by its own
 * data. Reading is lenient and writing is strict: a Read fails only through the spatial part,
 * while a Write also reports a failure of its own fields. CSGMeta has no fields of its own and
 * leaves writing and copying to its base.
 */
#include "scenegraph/SGMeta.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGMeta, "CSGMeta", CSGSpatial);
VOST_DEFINE_CLASS_RECORD(CSGMeta, "SGME", nullptr);
VOST_DEFINE_RTTI(CSGMetaRef, "CSGMetaRef", CSGSpatial);
VOST_DEFINE_CLASS_RECORD(CSGMetaRef, "SGMR", nullptr);
VOST_DEFINE_RTTI(CSGText, "CSGText", CSGSpatial);
VOST_DEFINE_CLASS_RECORD(CSGText, "TXT3", nullptr);

// --- CSGMeta ----------------------------------------------------------------------

bool CSGMeta::Read(CChunkReader& reader) {
  if (!CSGSpatial::Read(reader)) return false;
  // Old files keep the block after the transform; a broken one does not fail
  // the marker.
  if (reader.GetVersion() < kPropertiesVersion) ReadEntries(reader, true);
  return true;
}

// With nothrow, a failed allocation gives a null pointer instead of an exception.
TSmartPtr<CSGObject> CSGMeta::CreateInstance() const { return TSmartPtr<CSGObject>(new (std::nothrow) CSGMeta()); }

// --- CSGMetaRef --------------------------------------------------------------------

bool CSGMetaRef::Read(CChunkReader& reader) {
  if (!CSGSpatial::Read(reader)) return false;
  // The result is dropped on purpose of the format: a marker whose name cannot be read still
  // loads, so users of m_strRef cannot take a successful Read as proof of a name.
  reader.ReadString(m_strRef);
  return true;
}

bool CSGMetaRef::Write(CChunkWriter& writer) const { return CSGSpatial::Write(writer) && writer.WriteString(m_strRef); }

TSmartPtr<CSGObject> CSGMetaRef::CreateInstance() const {
  return TSmartPtr<CSGObject>(new (std::nothrow) CSGMetaRef());
}

void CSGMetaRef::CopyFrom(const CSGObject& source, bool deep) {
  CSGSpatial::CopyFrom(source, deep);
  // A source of another kind gives only its spatial part, and the name here stays.
  if (const CSGMetaRef* marker = KindCast<CSGMetaRef>(&source)) m_strRef = marker->m_strRef;
}

// --- CSGText -------------------------------------------------------------------------

bool CSGText::Read(CChunkReader& reader) {
  if (!CSGSpatial::Read(reader)) return false;
  reader.ReadString(m_strText);
  // Tried even when the string before it failed; neither result counts.
  reader.ReadU32(m_uiTextFlags);
  return true;
}

bool CSGText::Write(CChunkWriter& writer) const {
  // The text has to come before the flags, as Read expects them, and && leaves the flags out once
  // the text has failed.
  return CSGSpatial::Write(writer) && writer.WriteString(m_strText) && writer.WriteU32(m_uiTextFlags);
}

TSmartPtr<CSGObject> CSGText::CreateInstance() const { return TSmartPtr<CSGObject>(new (std::nothrow) CSGText()); }

void CSGText::CopyFrom(const CSGObject& source, bool deep) {
  CSGSpatial::CopyFrom(source, deep);
  if (const CSGText* text = KindCast<CSGText>(&source)) {
    m_strText = text->m_strText;
    m_uiTextFlags = text->m_uiTextFlags;
  }
}

}  // namespace vost
