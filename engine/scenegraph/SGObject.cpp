/*
 * Loads, saves, copies and clones an object's own state: name, flags, property entries and layer
 * mask. Reading and copying first report a shape change to the parent, then step the hidden stamp
 * once the flags are replaced, so that a layout holding the object notices both. The hide and
 * layer calls work on those same flags and mask.
 */
#include "scenegraph/SGObject.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGGroup.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGObject, "CSGObject", CMetaData);
VOST_DEFINE_CLASS_RECORD(CSGObject, "SGOB", nullptr);

std::atomic<u64> CSGObject::s_uHiddenStamp{0};

CMetaData* CSGObject::GetParent() const { return m_pParent; }

bool CSGObject::Read(CChunkReader& reader) {
  // What a layout above knows of the object (its controller, its kind's
  // fields, its flags) may change.
  if (m_pParent) m_pParent->NoteShapeChange();
  if (!reader.ReadString(m_strName)) return false;
  u32 flags;
  if (!reader.ReadU32(flags)) return false;
  const u32 mask = GetSavedFlagMask();
  // Only bits inside the mask come from the stream, the others keep their run-time values: with
  // mask 0x0F, 0xF3 in memory and 0x05 read give 0xF5.
  m_uiFlags = (m_uiFlags & ~mask) | (flags & mask);
  StepHiddenStamp();

  const u32 version = reader.GetVersion();
  // A broken property block keeps what it read; the object still loads.
  if (version >= kPropertiesVersion) ReadEntries(reader, true);
  if (version < kLayerMaskVersion) return true;
  return reader.ReadU32(m_uiLayerMask);
}

bool CSGObject::Write(CChunkWriter& writer) const {
  if (!writer.WriteString(m_strName)) return false;
  if (!writer.WriteU32(m_uiFlags & GetSavedFlagMask())) return false;
  WriteEntries(writer);
  if (writer.GetVersion() < kLayerMaskVersion) return true;
  return writer.WriteU32(m_uiLayerMask);
}

TSmartPtr<CSGObject> CSGObject::CreateInstance() const { return TSmartPtr<CSGObject>(new (std::nothrow) CSGObject()); }

void CSGObject::CopyFrom(const CSGObject& source, bool deep) {
  // As for a read; the copy leaves the parent link.
  if (m_pParent) m_pParent->NoteShapeChange();
  m_strName = source.m_strName;
  m_uiFlags = source.m_uiFlags;
  StepHiddenStamp();
  m_uiLayerMask = source.m_uiLayerMask;
  m_pParent = nullptr;
  CopyEntries(source, deep);
}

u32 CSGObject::UpdateTransformRoot(CSGCamera* camera, u32 flags) {
  return UpdateTransformFrom(camera, kBoundVolumeIdentity, flags);
}

bool CSGObject::SetHidden(bool hide) {
  const bool was = IsHidden();
  // Hiding what is already hidden leaves the stamp alone, so a held layout need not read its
  // objects' flag words again.
  if (was != hide) StepHiddenStamp();
  if (hide) {
    m_uiFlags |= kFlagHidden;
  } else {
    m_uiFlags &= ~kFlagHidden;
  }
  return was;
}

TSmartPtr<CSGObject> CSGObject::Clone() const {
  TSmartPtr<CSGObject> copy = CreateInstance();
  if (copy) copy->CopyFrom(*this, true);
  return copy;
}

bool CSGObject::IsOnLayer(const CSGCullContext* context) const {
  // A zero mask on either side, or no context, matches everything; otherwise one shared bit is
  // enough: 6 against 4 passes, 6 against 1 does not.
  if (m_uiLayerMask == 0 || !context || context->m_uiLayerMask == 0) return true;
  return (m_uiLayerMask & context->m_uiLayerMask) != 0;
}

}  // namespace vost
