/*
 * Loads, saves and animates materials whose first UV set scrolls, and passes the current offset to
 * draw records. UpdateEntry advances the offset and SetupRecord only copies it. The offset and
 * step timer are running state and are not stored. NewEntry creates the derived entry type that
 * the casts in the other methods depend on.
 */
#include "shaders/AppRenderMaterialArray.h"

#include "files/FactoryContext.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "render/RenderCall.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CAppRenderMaterial, "CAppRenderMaterial", CRenderMaterial);
VOST_DEFINE_RTTI(CAppRenderMaterialArray, "CAppRenderMaterialArray", CRenderMaterialArray);
VOST_DEFINE_CLASS_RECORD(CAppRenderMaterialArray, "GaRM", nullptr);

void CAppRenderMaterialArray::Register(CFactoryContext& factory) { factory.m_Registry.Insert(&ms_ClassRecord); }

CRenderMaterial* CAppRenderMaterialArray::NewEntry() const { return new (std::nothrow) CAppRenderMaterial(); }

bool CAppRenderMaterialArray::ReadEntry(CChunkReader& reader, CRenderMaterial& base) {
  CAppRenderMaterial& entry = static_cast<CAppRenderMaterial&>(base);
  if (!ReadCurrentEntry(reader, entry) || !reader.ReadVec2(entry.m_vUVSpeed)) return false;
  // A stream at version 0x10038 ends after the speed, so a new entry keeps interval 0 and scrolls
  // smoothly.
  return reader.GetVersion() < kStepVersion || reader.ReadReal(entry.m_fStepInterval);
}

// Field order and version test must mirror ReadEntry, or later entries would be read from the
// wrong place.
bool CAppRenderMaterialArray::WriteEntry(CChunkWriter& writer, const CRenderMaterial& base) const {
  const CAppRenderMaterial& entry = static_cast<const CAppRenderMaterial&>(base);
  if (!WriteCurrentEntry(writer, entry) || !writer.WriteVec2(entry.m_vUVSpeed)) return false;
  return writer.GetVersion() < kStepVersion || writer.WriteReal(entry.m_fStepInterval);
}

void CAppRenderMaterialArray::UpdateEntry(CRenderMaterial& base, float dt) {
  CAppRenderMaterial& entry = static_cast<CAppRenderMaterial&>(base);
  if (!(entry.m_uFlags & kMaterialScrollUV)) return;
  if (entry.m_fStepInterval <= kMinStepInterval) {
    entry.m_vUVOffset = entry.m_vUVOffset + entry.m_vUVSpeed * dt;
  } else {
    entry.m_fTimer += dt;
    if (entry.m_fTimer >= entry.m_fStepInterval) {
      // Subtracting keeps the remainder, so the average pace holds. With interval 0.5 and updates
      // of 0.2, the third brings the timer to 0.6, steps once and leaves 0.1.
      entry.m_fTimer -= entry.m_fStepInterval;
      entry.m_vUVOffset = entry.m_vUVOffset + entry.m_vUVSpeed;
    }
  }
  WrapScroll(entry.m_vUVOffset);
}

bool CAppRenderMaterialArray::SetupRecord(CRenderCall& record, const CRenderMaterial& base,
                                          const ICullContext* context) const {
  const CAppRenderMaterial& entry = static_cast<const CAppRenderMaterial&>(base);
  if (!CRenderMaterialArray::SetupRecord(record, entry, context)) return false;
  if (entry.m_uFlags & kMaterialScrollUV) {
    record.m_uFlags |= RCF_UVANIM;
    record.m_vUVOffset = entry.m_vUVOffset;
  } else {
    // Both values are reset so that a scroll left in the record by an earlier fill cannot reach
    // this material.
    record.m_uFlags &= ~RCF_UVANIM;
    record.m_vUVOffset = Vec2{0, 0};
  }
  return true;
}

}  // namespace vost
