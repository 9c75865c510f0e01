/*
 * Keeps a list of material entries, moves them to and from streams, and turns an entry into the
 * state of a draw record. Reading checks the stored count and entry size, has Resize create
 * default entries, and then fills them in place; writing follows the same field order. SetupRecord
 * works in a fixed order: flags and colour first, because that step resets the flag word, then
 * default textures, the shader, the textures the shader's slots ask for, and last the parameter
 * block. The record ends up pointing into the entry, so the entry has to outlive the record's use.
 */
#include "scenegraph/RenderMaterialArray.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "render/CullContext.h"
#include "render/RenderCall.h"
#include "render/Shader.h"
#include "scenegraph/SGStream.h"

#include <cmath>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CRenderMaterial, "CRenderMaterial", CMetaData);
VOST_DEFINE_RTTI(CLegacyMaterial, "CLegacyMaterial", CRenderMaterial);
VOST_DEFINE_RTTI(CRenderMaterialArray, "CRenderMaterialArray", CSerializable);
VOST_DEFINE_CLASS_RECORD(CRenderMaterialArray, "RMAR", nullptr);

using namespace sgstream;

namespace {

/// The highest list entry among 1..7 that holds a texture; 0 when none.
u32 LastExtraTexture(const CRenderMaterial& entry) {
  // Gaps are counted. With textures at 1 and 4 the result is 4, so WriteCurrentEntry also writes
  // the empty places 2 and 3, and the texture at 4 returns to its own place when read.
  u32 last = 0;
  for (u32 i = 1; i < CRenderMaterial::kTextureListSize; ++i) {
    if (entry.m_aspTextures[i]) last = i;
  }
  return last;
}

// Alpha comes first in the result although it is the top byte of the packed word. 0x80FF0040 gives
// alpha 128/255 (about 0.502), red 64/255 (about 0.251), green 0 and blue 1.
Color4 UnpackColor(u32 packed) {
  constexpr float kScale = 1.0f / 255.0f;
  return {static_cast<float>((packed >> 24) & 0xFF) * kScale, static_cast<float>(packed & 0xFF) * kScale,
          static_cast<float>((packed >> 8) & 0xFF) * kScale, static_cast<float>((packed >> 16) & 0xFF) * kScale};
}

/// The smallest stored texture reference: an empty record header.
constexpr u32 kMinRecordBytes = 8;

}  // namespace

CRenderMaterialArray::~CRenderMaterialArray() { m_aEntries.Clear(); }

// --- Entries -----------------------------------------------------------------

CRenderMaterial* CRenderMaterialArray::NewEntry() const { return new (std::nothrow) CRenderMaterial(); }

// Ends with either `count` fresh entries or none; earlier entries are dropped in both cases.
bool CRenderMaterialArray::Resize(u32 count) {
  Clear();
  // This is the size of the array's own class, not the one found in a stream, which ReadList only
  // checks for range.
  m_uEntrySize = GetClassEntrySize();
  if (!m_aEntries.Reserve(count)) return false;
  for (u32 i = 0; i < count; ++i) {
    TSmartPtr<CRenderMaterial> entry(NewEntry());
    if (!entry) {
      Clear();
      return false;
    }
    m_aEntries.Append(entry);
  }
  return true;
}

void CRenderMaterialArray::Clear() { m_aEntries.Clear(); }

void CRenderMaterialArray::Update(float dt) {
  // The entries are used without a null test, so nothing may put an empty pointer in the list;
  // Resize gives up rather than append one.
  for (const TSmartPtr<CRenderMaterial>& entry : m_aEntries) UpdateEntry(*entry, dt);
}

// Keeps a long-running scroll small, since a large float would lose small steps to rounding. fmod
// keeps the sign, so a negative offset stays negative, and an offset exactly at the limit is left
// alone.
void CRenderMaterialArray::WrapScroll(Vec2& offset) {
  if (std::fabs(offset.x) > kScrollWrap) offset.x = std::fmod(offset.x, kScrollWrap);
  if (std::fabs(offset.y) > kScrollWrap) offset.y = std::fmod(offset.y, kScrollWrap);
}

// --- Stored form ------------------------------------------------------------------

bool CRenderMaterialArray::Read(CChunkReader& reader) { return ReadList(reader); }

bool CRenderMaterialArray::Write(CChunkWriter& writer) const { return WriteList(writer); }

bool CRenderMaterialArray::ReadList(CChunkReader& reader) {
  u32 count = 0;
  u32 entrySize = 0;
  // An empty list is refused as well as one that is too long, both before anything is allocated.
  if (!reader.ReadU32(count) || count < 1 || count > kMaxCount) return false;
  if (!reader.ReadU32(entrySize) || entrySize < kMinEntrySize || entrySize > kMaxEntrySize) return false;
  // The entry size is not passed on: entries are read field by field, so it never sets how many
  // bytes are taken.
  return ReadMaterials(reader, count);
}

bool CRenderMaterialArray::WriteList(CChunkWriter& writer) const {
  return writer.WriteU32(GetCount()) && writer.WriteU32(GetClassEntrySize()) && WriteMaterials(writer);
}

bool CRenderMaterialArray::ReadMaterials(CChunkReader& reader, u32 count) {
  if (!Resize(count)) return false;
  for (u32 i = 0; i < count; ++i) {
    // On failure the list keeps its full count, with the entries after the failed one still at
    // their defaults.
    if (!ReadEntry(reader, *m_aEntries[i])) return false;
  }
  return true;
}

bool CRenderMaterialArray::WriteMaterials(CChunkWriter& writer) const {
  for (const TSmartPtr<CRenderMaterial>& entry : m_aEntries) {
    if (!WriteEntry(writer, *entry)) return false;
  }
  return true;
}

// The flags read here decide later whether ReadCurrentEntry expects a list of extra textures, so
// the head has to be read first.
bool CRenderMaterialArray::ReadEntryHead(CChunkReader& reader, CRenderMaterial& entry) {
  if (!ReadObjectRef(reader, entry.m_spTexture)) return false;
  if (!ReadU16(reader, entry.m_uContextTexture) || !ReadU16(reader, entry.m_uFlags)) return false;
  if (!reader.ReadU32(entry.m_uColor)) return false;
  for (u32& value : entry.m_auValues) {
    if (!reader.ReadU32(value)) return false;
  }
  return true;
}

bool CRenderMaterialArray::WriteEntryHead(CChunkWriter& writer, const CRenderMaterial& entry) {
  if (!WriteObjectRef(writer, entry.m_spTexture.Get())) return false;
  if (!WriteU16(writer, entry.m_uContextTexture) || !WriteU16(writer, entry.m_uFlags)) return false;
  if (!writer.WriteU32(entry.m_uColor)) return false;
  for (u32 value : entry.m_auValues) {
    if (!writer.WriteU32(value)) return false;
  }
  return true;
}

bool CRenderMaterialArray::ReadEntry(CChunkReader& reader, CRenderMaterial& entry) {
  return ReadCurrentEntry(reader, entry);
}

bool CRenderMaterialArray::WriteEntry(CChunkWriter& writer, const CRenderMaterial& entry) const {
  return WriteCurrentEntry(writer, entry);
}

bool CRenderMaterialArray::ReadCurrentEntry(CChunkReader& reader, CRenderMaterial& entry) {
  const u32 version = reader.GetVersion();
  if (!ReadEntryHead(reader, entry)) return false;
  if (!reader.ReadReal(entry.m_fValue0)) return false;
  if (!reader.ReadU32(entry.m_uShaderType) || !reader.ReadU32(entry.m_eBlendMode) ||
      !reader.ReadU32(entry.m_eColorMode)) {
    return false;
  }
  // Older streams lack only the first of the five values. It then keeps its default of 0, and the
  // loop below starts at 1 for all versions.
  if (version >= kFirstValueVersion && !reader.ReadReal(entry.m_afValues[0])) return false;
  for (u32 i = 1; i < 5; ++i) {
    if (!reader.ReadReal(entry.m_afValues[i])) return false;
  }
  if (version >= kPropertiesVersion && !entry.ReadEntries(reader, true)) return false;

  if (entry.m_uFlags & kMaterialExtraTextures) {
    u32 n = 0;
    // A stored reference takes at least 8 bytes, so 80 bytes left allow at most 10 textures. The
    // bound also keeps `i <= n` from looping forever, which it would do if n were the largest u32.
    if (!reader.ReadU32(n) || n > BytesLeft(reader) / kMinRecordBytes) return false;
    // Numbering starts at 1 because place 0 belongs to the primary texture. Textures past the
    // seventh still have to be read, or the parameter block after them would be read from the
    // wrong position.
    for (u32 i = 1; i <= n; ++i) {
      TSmartPtr<CTexture> texture;
      if (!ReadObjectRef(reader, texture)) return false;
      // The list has room for seven: further textures are read and dropped.
      if (i < CRenderMaterial::kTextureListSize) entry.m_aspTextures[i] = texture;
    }
  }

  if (version >= kParamsVersion) {
    SMaterialParams& params = entry.m_Params;
    u32 n = 0;
    if (!reader.ReadU32(params.m_uOptions) || !reader.ReadU32(params.m_uFirst) || !reader.ReadU32(params.m_uSecond) ||
        !reader.ReadU32(n)) {
      return false;
    }
    // Limiting n by the bytes left keeps the allocation within what the stream can fill and keeps
    // n * 4 from overflowing.
    if (n > BytesLeft(reader) / 4 || !params.m_aValues.SetCount(n)) return false;
    if (n > 0 && !reader.Read(params.m_aValues.GetData(), n * 4)) return false;
  }
  // Lets a shader slot of semantic 3, which takes list entry 0, find the primary texture.
  entry.m_aspTextures[0] = entry.m_spTexture;
  return true;
}

bool CRenderMaterialArray::WriteCurrentEntry(CChunkWriter& writer, const CRenderMaterial& entry) {
  const u32 version = writer.GetVersion();
  if (!WriteEntryHead(writer, entry)) return false;
  if (!writer.WriteReal(entry.m_fValue0)) return false;
  if (!writer.WriteU32(entry.m_uShaderType) || !writer.WriteU32(entry.m_eBlendMode) ||
      !writer.WriteU32(entry.m_eColorMode)) {
    return false;
  }
  for (float value : entry.m_afValues) {
    if (!writer.WriteReal(value)) return false;
  }
  // The same version test as in ReadCurrentEntry. The two have to change together, or the fields
  // that follow would be read out of step.
  if (version >= kPropertiesVersion && !entry.WriteEntries(writer)) return false;

  // The flag alone decides whether the list is stored. Extra textures without it are not written,
  // and the flag without extra textures writes a count of 0.
  if (entry.m_uFlags & kMaterialExtraTextures) {
    const u32 n = LastExtraTexture(entry);
    if (!writer.WriteU32(n)) return false;
    for (u32 i = 1; i <= n; ++i) {
      if (!WriteObjectRef(writer, entry.m_aspTextures[i].Get())) return false;
    }
  }

  if (version >= kParamsVersion) {
    const SMaterialParams& params = entry.m_Params;
    const u32 n = params.m_aValues.GetCount();
    if (!writer.WriteU32(params.m_uOptions) || !writer.WriteU32(params.m_uFirst) ||
        !writer.WriteU32(params.m_uSecond) || !writer.WriteU32(n)) {
      return false;
    }
    if (n > 0 && !writer.Write(params.m_aValues.GetData(), n * 4)) return false;
  }
  return true;
}

// --- Filling draw records -----------------------------------------------------------

void CRenderMaterialArray::SetupFlagsAndColor(CRenderCall& record, const CRenderMaterial& entry, bool late) {
  const u16 flags = entry.m_uFlags;
  // Meshes reuse one record for many parts, so the previous entry's flags have to go. Anything
  // that adds flags has to run after this.
  record.m_uFlags = 0;
  record.m_Color = (flags & kMaterialUseColor) ? UnpackColor(entry.m_uColor) : Color4{1, 1, 1, 1};
  // `late` lets a caller ignore the bit for entries where it does not mean the late queue.
  if (late && (flags & kMaterialLate)) record.m_uFlags |= RCF_LATE;
  if (flags & kMaterialTwoSided) record.m_uFlags |= RCF_TWO_SIDED;
  if (flags & kMaterialNoDepthTest) record.m_uFlags |= RCF_NO_DEPTH_TEST;
  if (flags & kMaterialNoDepthWrite) record.m_uFlags |= RCF_NO_DEPTH_WRITE;
  if (flags & kMaterialLit) record.m_uFlags |= RCF_LIT;
  if (flags & kMaterialTransparent) {
    record.m_uFlags |= RCF_TRANSPARENT;
    // Set only for transparent entries; for others the record keeps its earlier blend mode, which
    // therefore says nothing about the entry.
    record.m_eBlendMode = entry.m_eBlendMode;
  }
  if (flags & kMaterialOrdered) record.m_uFlags |= RCF_ORDERED;
}

void CRenderMaterialArray::SetupParams(CRenderCall& record, const CRenderMaterial& entry) {
  // Option A wins when both bits are set: 3 gives A alone, 1 gives B, and 0 or 4 gives neither.
  const u32 options = entry.m_Params.m_uOptions;
  if (options & 0x2) {
    record.m_uFlags |= RCF_MATERIAL_OPTION_A;
  } else if (options & 0x1) {
    record.m_uFlags |= RCF_MATERIAL_OPTION_B;
  }
  // A pointer, not a copy: clearing or resizing the array while the record is still in use would
  // leave it dangling.
  record.m_pMaterialParams = &entry.m_Params;
}

void CRenderMaterialArray::SetupContextTexture(CRenderCall& record, const CRenderMaterial& entry,
                                               const ICullContext* context) {
  // Numbers above 9 select no context texture. The default of 0 is a valid choice, so an untouched
  // entry takes context texture 0 wherever its shader has a slot of semantic 1.
  if (!context || entry.m_uContextTexture > 9 || !record.m_pShader) return;
  for (u32 slot = 0; slot < CRenderCall::kTextureSlots; ++slot) {
    // There is no early exit, so several slots of semantic 1 all receive the same texture.
    if (record.m_pShader->GetTextureSemantic(slot) == 1) {
      record.m_apTextures[slot] = context->GetTexture(entry.m_uContextTexture);
    }
  }
}

bool CRenderMaterialArray::SetupRecord(CRenderCall& record, const CRenderMaterial& entry,
                                       const ICullContext* context) const {
  SetupFlagsAndColor(record, entry, true);
  record.m_eColorMode = entry.m_eColorMode;
  record.m_apTextures[0] = entry.m_spTexture.Get();
  // Without this, a reused record would carry the previous entry's textures in slots the new
  // shader does not assign.
  for (u32 slot = 1; slot < CRenderCall::kTextureSlots; ++slot) record.m_apTextures[slot] = nullptr;
  record.SetShaderFromMaterial(entry.m_uShaderType, context);

  // Without a shader, only slot 0 holds a texture, the primary one.
  if (const CShader* shader = record.m_pShader) {
    for (u32 slot = 0; slot < CRenderCall::kTextureSlots; ++slot) {
      const u32 semantic = shader->GetTextureSemantic(slot);
      // Slot 0 needs no case here, as it already holds the primary texture.
      if (semantic == 2 && slot >= 1) {
        record.m_apTextures[slot] = entry.m_spTexture.Get();
      } else if (semantic >= 3 && semantic <= 10) {
        // Semantics 3 to 10 map to list entries 0 to 7, so semantic 5 takes entry 2. An empty
        // entry leaves the slot null.
        record.m_apTextures[slot] = entry.m_aspTextures[semantic - 3].Get();
      }
    }
  }
  // Has to follow the shader choice, because it looks for slots by the semantics of the record's
  // shader.
  SetupContextTexture(record, entry, context);
  SetupParams(record, entry);
  // No entry is refused here; the meshes skip a part or range list when this call returns false.
  return true;
}

}  // namespace vost
