#include "hud/UIConversationBox.h"

namespace vost {

void UIConversationBox::Draw(UIConversationBox&, SUIDrawContext&, bool) {}

}  // namespace vost
