/*
 * Answers the look-ups that drawing code makes through a context and puts a neutral value in place
 * of a missing link: a default palette, white, a null input or a fade of 0. Colours and fades can
 * therefore be read without testing the set-up first.
 */
#include "frontend/UIBasics.h"

#include "draw2d/TextBuilder.h"
#include "files/LocString.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"

namespace vost {

StringW Localised(const char* key) { return CLocString(key).ToString(); }

CTextBuilder& Localised(CDraw2D& draw, const char* key) {
  CLocString text(key);
  return draw.GetTextBuilder().Start(text.c_str());
}

const UISetup& Palette(const SUIDrawContext& context) {
  // One static instance, built on the first call, keeps the returned reference valid after the
  // function ends.
  static const UISetup fallback;
  return context.m_pSetup ? *context.m_pSetup : fallback;
}

Color4 PaletteColor(const SUIDrawContext& context, Color4 UISetup::*entry) {
  return context.m_pSetup ? context.m_pSetup->*entry : Color4{1, 1, 1, 1};
}

u32 PalettePacked(const SUIDrawContext& context, Color4 UISetup::*entry, float opacity) {
  return context.m_pSetup ? PackColor(context.m_pSetup->*entry, opacity) : PackWhite(opacity);
}

const CGameInput* InputOf(const SUIContext& context) { return context.m_pSetup ? context.m_pSetup->m_pInput : nullptr; }

float GamepadFade(const SUIDrawContext& context) {
  const UISetup* setup = context.m_pSetup;
  return setup && setup->m_pInput ? setup->m_pInput->GetGamepadFade() : 0.0f;
}

float SelectionFade(const SUIDrawContext& context) {
  const UISetup* setup = context.m_pSetup;
  return setup && setup->m_pInput ? setup->m_pInput->GetSelectionFade() : 0.0f;
}

}  // namespace vost
