/*
 * Checks how a render record takes in a shader and a cull context through SetShader: which texture
 * each slot ends up with, and how the context's colour, opacity, layer mask and projector are
 * folded into the record. A fake context with public fields supplies the inputs, and a small
 * shader class supplies the texture semantics. Most tests fill a record first and call SetShader
 * afterwards, because the call rewrites the record in place. Textures are only compared by
 * address, never used.
 */
#include "RenderTestSupport.h"
#include "foundation/MathConstants.h"
#include "render/CullContext.h"
#include "render/RenderCall.h"
#include "render/Shader.h"
#include "render/ShaderManager.h"

#include <gtest/gtest.h>

using namespace vost;

namespace {

// Stand-ins for textures: the binding only moves the pointers around.
alignas(8) char s_aTextureStore[64];
// Each index gives a distinct address inside the store, so a wrong slot can be told from a right
// one. The result points at no real texture and must not be dereferenced; indices have to stay
// below 64.
CTexture* Texture(int i) { return reinterpret_cast<CTexture*>(&s_aTextureStore[i]); }

// The getters hand back the fields as they are at the time of the call, so a test can change a
// field between two SetShader calls on the same context.
class CFakeCullContext : public ICullContext {
 public:
  const Color4& GetColor() const override { return m_Color; }
  const Color4& GetColor2() const override { return m_Color2; }
  const Color4& GetColor3() const override { return m_Color3; }
  bool UsesContextColors() const override { return m_bContextColors; }
  u32 GetLayerMask() const override { return m_uLayerMask; }
  float GetOpacity() const override { return m_fOpacity; }
  // An index past the array yields null, just as an unset texture does.
  CTexture* GetTexture(u32 index) const override { return index < kTextureCount ? m_apTextures[index] : nullptr; }
  CTexture* GetReskinTexture(u32 index) const override {
    return index < kReskinTextureCount ? m_apReskin[index] : nullptr;
  }
  CRefObject* GetLightMapProjector() const override { return m_pProjector; }

  // The channels are in the order alpha, red, green, blue. The three colours differ from one
  // another, so a mix-up between them shows.
  Color4 m_Color{1, 1, 1, 1};
  Color4 m_Color2{1, 0.5f, 0.5f, 0.5f};
  Color4 m_Color3{0.3f, 1, 1, 0.8f};
  bool m_bContextColors = false;
  u32 m_uLayerMask = 0x24;
  float m_fOpacity = 1.0f;
  CTexture* m_apTextures[kTextureCount] = {};
  CTexture* m_apReskin[kReskinTextureCount] = {};
  CRefObject* m_pProjector = nullptr;
};

// A shader asking for the given semantics in slots 0 to 7.
class CSemanticShader : public CShader {
 public:
  // The semantics are stored from slot 0 upwards without a length check, so a list must not be
  // longer than the array; the tests pass eight.
  explicit CSemanticShader(std::initializer_list<u32> semantics) {
    u32 slot = 0;
    for (u32 s : semantics) m_aeTextureSemantic[slot++] = s;
  }
};

// A record whose eight slots hold textures 40 to 47.
CRenderCall FilledRecord() {
  CRenderCall record;
  for (u32 slot = 0; slot < 8; ++slot) record.m_apTextures[slot] = Texture(40 + static_cast<int>(slot));
  return record;
}

using RenderCallTest = vost::test::TDeviceTest<CRenderDevice>;

}  // namespace

// This is a plain TEST and doesn't use the device fixture. The matrix pointers are compared by
// address: a new record refers to the shared identity matrix instead of holding a copy.
TEST(RenderCall, Defaults) {
  const CRenderCall record;
  EXPECT_EQ(record.m_uFlags, 0u);
  EXPECT_EQ(record.m_pAuxMatrix0, nullptr);
  EXPECT_EQ(record.m_pAuxMatrix1, &kMatrix43Identity);
  EXPECT_EQ(record.m_pWorld, &kMatrix43Identity);
  EXPECT_EQ(record.m_vUVScale, (Vec2{1, 1}));
  EXPECT_EQ(record.m_fScale, 1.0f);
  EXPECT_EQ(record.m_eColorMode, 2u);
  EXPECT_EQ(record.m_Color, (Color4{1, 1, 1, 1}));
  EXPECT_EQ(record.m_pShader, CShaderManager::Get()->GetShaderByType(0));
  EXPECT_EQ(record.m_pShader, &CShaderManager::Get()->m_Default);
}

// Semantics 1 to 10 leave the owner's texture in place, 12 to 21 take context textures 0 to 9, and
// 22 and 23 take reskin textures 0 and 1. Null is treated differently in the two groups: a missing
// context texture clears the slot, a missing reskin texture leaves the owner's. Without a context,
// both groups are cleared.
TEST_F(RenderCallTest, SlotsFollowTheShadersSemantics) {
  CFakeCullContext context;
  context.m_apTextures[0] = Texture(0);
  context.m_apTextures[9] = Texture(9);
  context.m_apReskin[1] = Texture(21);
  // Slot by slot: semantic, then the texture expected with a context and
  // without one (-1: cleared; 40 + slot: the owner's texture stays).
  struct Slot {
    u32 semantic;
    int withContext, withoutContext;
  };
  const Slot slots[8] = {
      {2, 40, 40},   // the owner's
      {0, -1, -1},   // nothing
      {12, 0, -1},   // context texture 0
      {21, 9, -1},   // context texture 9
      {13, -1, -1},  // context texture 1, which is null: cleared
      {23, 21, -1},  // reskin 1
      {22, 46, -1},  // reskin 0 is not set: the owner's stays
      {30, -1, -1},  // no such semantic
  };
  CSemanticShader shader({2, 0, 12, 21, 13, 23, 22, 30});
  for (bool withContext : {true, false}) {
    // A fresh record for each pass, since the first call has already replaced or cleared some of
    // the slots.
    CRenderCall record = FilledRecord();
    record.SetShader(&shader, withContext ? &context : nullptr);
    EXPECT_EQ(record.m_pShader, &shader);
    // The pass mask comes from the context's layer mask and is 0 when there is no context.
    EXPECT_EQ(record.m_uPassMask, withContext ? 0x24u : 0u);
    for (u32 slot = 0; slot < 8; ++slot) {
      const int want = withContext ? slots[slot].withContext : slots[slot].withoutContext;
      // A negative entry stands for null and is tested first, so Texture is never called with -1.
      EXPECT_EQ(record.m_apTextures[slot], want < 0 ? nullptr : Texture(want))
          << "slot " << slot << (withContext ? " with" : " without") << " a context";
    }
  }
  // Semantics 1, 10 and 11 at the edges of the owner's range.
  CSemanticShader edges({1, 10, 11, 0, 0, 0, 0, 0});
  // Both ends of the owner's range, 1 and 10, keep their textures, while 11 lies between that
  // range and the context's and is cleared.
  CRenderCall record = FilledRecord();
  record.SetShader(&edges, &context);
  EXPECT_EQ(record.m_apTextures[0], Texture(40));
  EXPECT_EQ(record.m_apTextures[1], Texture(41));
  EXPECT_EQ(record.m_apTextures[2], nullptr);
}

// With no shader there are no semantics to keep a texture for, so even the owner's textures go.
TEST_F(RenderCallTest, ANullShaderClearsEverySlot) {
  CRenderCall record = FilledRecord();
  record.SetShader(nullptr, nullptr);
  EXPECT_EQ(record.m_pShader, nullptr);
  for (CTexture* slot : record.m_apTextures) EXPECT_EQ(slot, nullptr);
}

// The override replaces the shader before the slots are resolved, so the semantics of the depth
// shader decide what is cleared, not those of the shader passed in. SetShaderFromMaterial obeys
// the override too.
TEST_F(RenderCallTest, TheDevicesOverrideTakesThePlaceOfTheShader) {
  CShaderManager* manager = CShaderManager::Get();
  CRenderDevice::Get()->SetShaderOverride(&manager->m_Depth);
  CFakeCullContext context;
  CRenderCall record = FilledRecord();
  record.SetShader(&manager->m_Default, &context);
  EXPECT_EQ(record.m_pShader, &manager->m_Depth);
  for (CTexture* slot : record.m_apTextures) EXPECT_EQ(slot, nullptr) << "the depth shader wants no textures";

  CRenderCall fromMaterial = FilledRecord();
  fromMaterial.SetShaderFromMaterial(CShaderManager::kTypeEnvMap, nullptr);
  EXPECT_EQ(fromMaterial.m_pShader, &manager->m_Depth);
}

// The record's colour is multiplied by the context's, and the product is clamped, not the factors:
// in the last row blue is 0.25 x 2 = 0.5. Opacity below 1 then scales alpha, marks the record
// transparent and turns blend mode 0 into 1. A low alpha alone doesn't do that: the last row ends
// at 0.25 with its flags still 0.
TEST_F(RenderCallTest, ContextColourAndOpacity) {
  struct Case {
    u32 flags, blend;
    Color4 colour, tint;
    float opacity;
    u32 wantFlags, wantBlend;
    Color4 want;
  };
  const u32 T = RCF_TRANSPARENT;
  const Case cases[] = {
      // An opaque record at half opacity blends (mode 1) with alpha halved.
      {0, 0, {1, 1, 1, 1}, {1, 1, 1, 1}, 0.5f, T, 1, {0.5f, 1, 1, 1}},
      // A transparent mode-2 record also fades through its colour.
      {T, 2, {1, 1, 0.5f, 1}, {1, 1, 1, 1}, 0.5f, T, 2, {0.5f, 0.5f, 0.25f, 0.5f}},
      // Modes 1 and 7 keep their colour.
      {T, 1, {1, 1, 1, 1}, {1, 1, 1, 1}, 0.5f, T, 1, {0.5f, 1, 1, 1}},
      {T, 7, {1, 1, 1, 1}, {1, 1, 1, 1}, 0.5f, T, 7, {0.5f, 1, 1, 1}},
      // Alpha 2.0 at full opacity is clamped to 1, channels to 0..1.
      {0, 0, {1, 1, 1, 1}, {2, 3, -1, 0.5f}, 1.0f, 0, 0, {1, 1, 0, 0.5f}},
      // The tint multiplies channel by channel.
      {0, 0, {0.5f, 0.5f, 1, 0.25f}, {0.5f, 0.5f, 0.5f, 2}, 1.0f, 0, 0, {0.25f, 0.25f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    CFakeCullContext context;
    context.m_Color = c.tint;
    context.m_fOpacity = c.opacity;
    CRenderCall record;
    // Flags, blend mode and colour have to be set before SetShader, which reads them and writes
    // the results back to the same fields.
    record.m_uFlags = c.flags;
    record.m_eBlendMode = c.blend;
    record.m_Color = c.colour;
    record.SetShader(&CShaderManager::Get()->m_Default, &context);
    EXPECT_EQ(record.m_uFlags, c.wantFlags);
    EXPECT_EQ(record.m_eBlendMode, c.wantBlend);
    // Exact comparison works here because every expected value is a sum of a few powers of two,
    // which a float holds without rounding.
    EXPECT_EQ(record.m_Color, c.want) << record.m_Color.a << " " << record.m_Color.r << " " << record.m_Color.g << " "
                                      << record.m_Color.b;
  }
}

// The projector slots don't keep their objects alive, so releasing the last owner frees a slot.
// Plain shaders serve as projectors because the context only asks for a CRefObject.
TEST_F(RenderCallTest, ContextColoursAndProjectorsAreTakenIn) {
  CFakeCullContext context;
  context.m_bContextColors = true;
  TSmartPtr<CShader> first(new CShader), second(new CShader);
  context.m_pProjector = first.Get();
  CRenderCall record;
  record.SetShader(&CShaderManager::Get()->m_Default, &context);
  EXPECT_EQ(record.m_bContextColors, 1);
  EXPECT_EQ(record.m_aContextColors[0], context.m_Color);
  EXPECT_EQ(record.m_aContextColors[1], context.m_Color2);
  EXPECT_EQ(record.m_aContextColors[2], context.m_Color3);
  EXPECT_EQ(record.m_wpProjector[0].Get(), first.Get());

  // The first projector slot is taken: the next projector goes second; once
  // the first is gone its slot is free again.
  context.m_pProjector = second.Get();
  record.SetShader(&CShaderManager::Get()->m_Default, &context);
  EXPECT_EQ(record.m_wpProjector[0].Get(), first.Get());
  EXPECT_EQ(record.m_wpProjector[1].Get(), second.Get());
  // Drops the only owning pointer, so slot 0 no longer refers to an object. The third projector
  // goes there, and the second stays where it was.
  first.Reset();
  TSmartPtr<CShader> third(new CShader);
  context.m_pProjector = third.Get();
  record.SetShader(&CShaderManager::Get()->m_Default, &context);
  EXPECT_EQ(record.m_wpProjector[0].Get(), third.Get());
  EXPECT_EQ(record.m_wpProjector[1].Get(), second.Get());

  // Turning context colours off clears the flag but doesn't overwrite the stored colours, although
  // the context's own colour has changed by then.
  context.m_bContextColors = false;
  context.m_Color = Color4{1, 0, 0, 0};
  record.SetShader(&CShaderManager::Get()->m_Default, &context);
  EXPECT_EQ(record.m_bContextColors, 0);
  EXPECT_EQ(record.m_aContextColors[0], (Color4{1, 1, 1, 1})) << "kept from before";
}
