/*
 * Loads, saves and animates an array of materials and turns an entry into the state of a draw
 * record. Read and Write frame the lists, while ReadEntry and WriteEntry handle one entry's fields
 * in the same order, so a change to one needs the same change in the other. UpdateEntry advances
 * the scroll offset that SetupRecord later copies into the record, so updates must run before
 * setup for motion to show.
 */
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "render/RenderCall.h"
#include "render/RenderDevice.h"
#include "render/Shader.h"
#include "render/ShaderManager.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGStream.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CLegacyMaterialArray, "CLegacyMaterialArray", CRenderMaterialArray);
VOST_DEFINE_CLASS_RECORD(CLegacyMaterialArray, "LMAR", nullptr);

using namespace sgstream;

// Yields null when memory runs out instead of throwing. The unchecked downcasts in the entry
// methods rely on entries having this type.
CRenderMaterial* CLegacyMaterialArray::NewEntry() const { return new (std::nothrow) CLegacyMaterial(); }

bool CLegacyMaterialArray::Read(CChunkReader& reader) {
  if (!ReadList(reader)) return false;
  // A second list follows and replaces the first; it may be empty.
  u32 count = 0;
  // The count is tested before ReadMaterials gets it, so an oversized one fails the read early.
  return reader.ReadU32(count) && count <= kMaxCount && ReadMaterials(reader, count);
}

bool CLegacyMaterialArray::Write(CChunkWriter& writer) const {
  // The list is written twice, and the first list of an empty array would
  // not read back: no file is written that fails to load.
  if (GetCount() == 0) return false;
  return WriteList(writer) && writer.WriteU32(GetCount()) && WriteMaterials(writer);
}

bool CLegacyMaterialArray::ReadEntry(CChunkReader& reader, CRenderMaterial& base) {
  CLegacyMaterial& entry = static_cast<CLegacyMaterial&>(base);
  const u32 version = reader.GetVersion();
  if (!ReadEntryHead(reader, entry)) return false;
  if (!reader.ReadU32(entry.m_uShaderType) || !reader.ReadU32(entry.m_eBlendMode)) return false;
  if (!reader.ReadVec2(entry.m_vUVSpeed)) return false;
  // An older stream has no such field, and reading it anyway would shift everything after it. The
  // entry then keeps the amplitude it had.
  if (version >= kBendVersion && !reader.ReadVec2(entry.m_vBendAmplitude)) return false;
  if (!reader.ReadU32(entry.m_eColorMode)) return false;
  // Cleared first so that an entry from a stream older than kPassMaskVersion ends with mask 0 and
  // the read still succeeds.
  entry.m_uPassMask = 0;
  return version < kPassMaskVersion || ReadU16(reader, entry.m_uPassMask);
}

bool CLegacyMaterialArray::WriteEntry(CChunkWriter& writer, const CRenderMaterial& base) const {
  const CLegacyMaterial& entry = static_cast<const CLegacyMaterial&>(base);
  const u32 version = writer.GetVersion();
  if (!WriteEntryHead(writer, entry)) return false;
  if (!writer.WriteU32(entry.m_uShaderType) || !writer.WriteU32(entry.m_eBlendMode)) return false;
  if (!writer.WriteVec2(entry.m_vUVSpeed)) return false;
  if (version >= kBendVersion && !writer.WriteVec2(entry.m_vBendAmplitude)) return false;
  if (!writer.WriteU32(entry.m_eColorMode)) return false;
  return version < kPassMaskVersion || WriteU16(writer, entry.m_uPassMask);
}

void CLegacyMaterialArray::UpdateEntry(CRenderMaterial& base, float dt) {
  CLegacyMaterial& entry = static_cast<CLegacyMaterial&>(base);
  if (entry.m_uFlags & kMaterialScrollUV) {
    // Scaled by dt, so the speed is per unit of time: speed 0.5 and dt 0.1 add 0.05.
    entry.m_vUVOffset = entry.m_vUVOffset + entry.m_vUVSpeed * dt;
    WrapScroll(entry.m_vUVOffset);
  }
  if (entry.m_uFlags & kMaterialBend) entry.m_vBend = Vec2{0, 0};
}

bool CLegacyMaterialArray::SetupRecord(CRenderCall& record, const CRenderMaterial& base,
                                       const ICullContext* context) const {
  const CLegacyMaterial& entry = static_cast<const CLegacyMaterial&>(base);
  const CRenderDevice* device = CRenderDevice::Get();
  // A refused entry returns before the record is touched. Without a device there is no pass test
  // and setup goes on.
  if (device && !device->IsPassEnabled(entry.m_uPassMask)) return false;

  SetupFlagsAndColor(record, entry, false);
  if (entry.m_uFlags & kMaterialScrollUV) {
    record.m_uFlags |= RCF_UVANIM;
    record.m_vUVOffset = entry.m_vUVOffset;
    record.m_vUVScale = Vec2{1, 1};
  }
  if (entry.m_uFlags & kMaterialBend) {
    record.m_uFlags |= RCF_BEND;
    record.m_vBend = entry.m_vBend;
  }

  // The slots are filled by the semantics of the shader the entry will get.
  CShader* shader = device ? device->GetShaderOverride() : nullptr;
  if (!shader) shader = CShaderManager::GetShader(entry.m_uShaderType);
  for (u32 slot = 0; slot < CRenderCall::kTextureSlots; ++slot) {
    const u32 semantic = shader ? shader->GetTextureSemantic(slot) : 0;
    // Semantics 3 to 11 clear a slot, even slot 0. Otherwise slot 0 and any slot of semantic 2 get
    // the entry's texture, and the rest stay as they were. Slot 0 with semantic 5 becomes null,
    // while slot 1 with semantic 0 is untouched. With no shader, only slot 0 is written.
    if (semantic >= 3 && semantic <= 11) {
      record.m_apTextures[slot] = nullptr;
    } else if (slot == 0 || semantic == 2) {
      record.m_apTextures[slot] = entry.m_spTexture.Get();
    }
  }
  record.m_eColorMode = entry.m_eColorMode;
  record.SetShaderFromMaterial(entry.m_uShaderType, context);
  SetupContextTexture(record, entry, context);
  return true;
}

}  // namespace vost
