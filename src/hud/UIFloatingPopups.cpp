#include "hud/UIFloatingPopups.h"

namespace vost {

void UIFloatingPopups::Draw(SUIDrawContext&) {}

void UIFloatingPopups::Update(SUIUpdateContext&) {}

}  // namespace vost
