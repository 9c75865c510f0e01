// CFontRegistry::ReadFontDefs: the font set from the database's font
// definitions. The order of the adjustments is part of the result: the
// baseline and digit width are measured when the font joins the set, before
// scaling; the limits of the wrap spacing and digit width apply before
// scaling; a fixed width comes last and overrides the spacings. A scale
// that is not a positive finite number (a "ScaleTo" past what a real holds,
// a "Scaling" of 0) is refused with a line, and the font keeps its face's
// size.

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "draw2d/Draw2D.h"
#include "draw2d/FontRegistry.h"
#include "foundation/MessageText.h"
#include "platform/Platform.h"

#include <cmath>

namespace vost {

namespace {

/// The parameters of one definition, in the order they are read.
struct SFontDef {
  String m_sFace;
  i32 m_iSpacing = 0;
  i32 m_iShadowX = 2;
  i32 m_iShadowY = 2;
  bool m_bDebug = false;
  bool m_bUppercase = false;
  float m_fScaling = 1.0f;
  float m_fScaleTo = -1.0f;
  i32 m_iWrapSpaceChange = 0;
  bool m_bSmallcaps = false;
  float m_fSmallcapsScale = 0.0f;
  i32 m_iSmallcapsOffsetY = 0;
  i32 m_iMaxDigitWidthChange = 0;
  i32 m_iFixedWidth = -1;
  float m_fSpacingChange = 0.0f;
  float m_fChangeOffsetY = 0.0f;

  void Read(const CDBNodePtr& node) {
    // Integers go through the unsigned getter, which takes signed values too.
    auto integer = [&](const char* key, i32 def) {
      return static_cast<i32>(CDBNode::GetUI32ByURL(node, key, static_cast<u32>(def)));
    };
    m_sFace = CDBNode::GetStringByURL(node, "Fontdef", String());
    m_iSpacing = integer("Spacing", 0);
    m_iShadowX = integer("DropshadowOffsetX", 2);
    m_iShadowY = integer("DropshadowOffsetY", 2);
    m_bDebug = CDBNode::GetBoolByURL(node, "DebugFont", false);
    m_bUppercase = CDBNode::GetBoolByURL(node, "Uppercase", false);
    m_fScaling = CDBNode::GetRealByURL(node, "Scaling", 1.0f);
    m_fScaleTo = CDBNode::GetRealByURL(node, "ScaleTo", -1.0f);
    m_iWrapSpaceChange = integer("WrapSpaceChange", 0);
    m_bSmallcaps = CDBNode::GetBoolByURL(node, "Smallcaps", false);
    m_fSmallcapsScale = CDBNode::GetRealByURL(node, "SmallcapsScale", 0.0f);
    m_iSmallcapsOffsetY = integer("SmallcapsOffsetY", 0);
    m_iMaxDigitWidthChange = integer("MaxDigitWidthChange", 0);
    m_iFixedWidth = integer("FixedWidth", -1);
    m_fSpacingChange = CDBNode::GetRealByURL(node, "SpacingChange", 0.0f);
    m_fChangeOffsetY = CDBNode::GetRealByURL(node, "ChangeOffsetY", 0.0f);
  }
};

/// A scale the font's metrics can take: a zero or negative one would fold
/// the glyphs up or turn them over, and one that is not finite or makes the
/// line height infinite gives infinite and NaN widths to every text.
bool IsUsableScale(float scale, float lineHeight) {
  return std::isfinite(scale) && scale > 0.0f && std::isfinite(scale * lineHeight);
}

/// The line that names a definition whose scale is refused; the font keeps
/// its face's own size.
void RefuseScale(const CDBNodePtr& node, float scale) {
  CPlatform* platform = CPlatform::Get();
  if (!platform) return;
  String line;
  line.Format("fonts: '%s': the scale %g is refused (not a positive finite number); the face's own size is kept",
              MessageText(node.GetName().GetCStr()).GetCStr(), static_cast<double>(scale));
  platform->Log(line.GetCStr());
}

/// Reads, builds, adjusts and adds one definition.
void ReadOne(CFontRegistry& set, const CDBNodePtr& node, CTileMap* map) {
  SFontDef def;
  def.Read(node);
  CGlyphFont* font = CreateGlyphFont(def.m_sFace, map);
  if (!font) return;
  // Held here until the set takes its own count (or for its release).
  TSmartPtr<CGlyphFont> hold(font);
  font->ReadDefinition(node);
  const float ui = UIScale::Get();
  if (def.m_fChangeOffsetY != 0.0f) font->OffsetY(def.m_fChangeOffsetY * ui);
  if (def.m_bUppercase) {
    font->MakeUppercase();
  } else if (def.m_bSmallcaps) {
    const float k =
        def.m_fSmallcapsScale <= 0.1f ? 0.1f : (def.m_fSmallcapsScale >= 10.0f ? 10.0f : def.m_fSmallcapsScale);
    font->MakeSmallcaps(def.m_iSmallcapsOffsetY, k);
  }
  if (set.AddFont(node.GetName(), font, def.m_iSpacing, def.m_bDebug ? 1u : 0u) < 0) return;

  font->m_fShadowOffsetX = static_cast<float>(def.m_iShadowX);
  font->m_fShadowOffsetY = static_cast<float>(def.m_iShadowY);
  if (def.m_iWrapSpaceChange != 0) {
    const float v = font->m_fWrapLineSpacing + static_cast<float>(def.m_iWrapSpaceChange);
    font->m_fWrapLineSpacing = v <= 0.0f ? 0.0f : (v >= 256.0f ? 256.0f : v);
  }
  if (def.m_iMaxDigitWidthChange != 0) {
    const float v = font->m_fDigitWidth + static_cast<float>(def.m_iMaxDigitWidthChange);
    font->m_fDigitWidth = v <= 1.0f ? 1.0f : (v >= 100.0f ? 100.0f : v);
  }
  float scale = def.m_fScaling;
  if (def.m_fScaleTo > 0.0f && font->m_fLineHeight > 0.0001f) scale = def.m_fScaleTo / font->m_fLineHeight;
  if (!IsUsableScale(scale, font->m_fLineHeight)) {
    RefuseScale(node, scale);
    scale = 1.0f;
  }
  if (scale != 1.0f) font->Scale(scale);
  if (std::fabs(def.m_fSpacingChange) > 0.0001f) font->m_fSpacing += def.m_fSpacingChange * scale * ui;
  if (def.m_iFixedWidth >= 0) font->SetFixedWidth(def.m_iFixedWidth);
}

}  // namespace

void CFontRegistry::ReadFontDefs(CFontRegistry* set, const CDBNodePtr& node, CTileMap* map) {
  if (!set) return;
  // The count is read again after each child.
  for (u32 i = 0; i < node.GetChildCount(); ++i) ReadOne(*set, node.GetChild(i), map);
  for (u32 i = 0; i < node.GetChildCount(); ++i) {
    const CDBNodePtr child = node.GetChild(i);
    CGlyphFont* font = set->FindFont(child.GetName().GetCStr());
    if (!font) continue;
    const String fallbackName = CDBNode::GetStringByURL(child, "fallback", String());
    if (fallbackName.GetLength() == 0) continue;
    if (CGlyphFont* fallback = set->FindFont(fallbackName.GetCStr())) font->SetFallback(fallback);
  }
}

}  // namespace vost
