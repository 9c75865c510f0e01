#include "hud/UIHudLoadout.h"

namespace vost {

void UIHudLoadout::Open(UIHudLoadout& picker, SUIDrawContext&, const CDBNodePtr&, const String& slot) {
  picker.m_sSlot = slot;
}

void UIHudLoadout::Update(UIHudLoadout&, SUIUpdateContext&) {}

void UIHudLoadout::Draw(UIHudLoadout&, SUIDrawContext&) {}

bool UIHudLoadout::Tap(UIHudLoadout&, SUIInputContext&) { return false; }

}  // namespace vost
