/*
 * Looks up the current game's loading picture and draws it with two bands over the drawer's view.
 * The lookup runs on each Draw, so a changed link shows at the next one. Draw leaves m_uColor0 and
 * m_iAlign changed.
 */
#include "frontend/LoadScreen.h"

#include "database/DBNode.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "progress/CurrentGame.h"
#include "render/Texture.h"

#include <algorithm>

namespace vost {

namespace {

CTexture* Picture() {
  const CDBNodePtr screen = CDBNode::GetLinkByURL(GetCurrentGameNode(), CDBURL("load_screen"), CDBNodePtr());
  return screen ? KindCast<CTexture>(screen.GetResourceByURL(CDBURL("img"))) : nullptr;
}

}  // namespace

void CLoadScreen::Draw(CDraw2D* draw, float fade) {
  if (!draw) return;
  CTexture* texture = Picture();
  const Rect screen = draw->m_rcView;
  float height = 0.0f;
  // The size checks keep the divisions below from dividing by zero.
  if (texture && texture->GetWidth() > 0 && texture->GetHeight() > 0) {
    const float scale = std::min(screen.width / static_cast<float>(texture->GetWidth()),
                                 screen.height / static_cast<float>(texture->GetHeight()));
    height = static_cast<float>(texture->GetHeight()) * scale;
  }
  const u32 alpha = DrawColorByte(fade) << 24;
  draw->m_uColor0 = alpha | 0x00FFFFFFu;
  draw->DrawTextureFitted(screen, texture, 0);
  draw->m_uColor0 = alpha;
  draw->m_iAlign = 0;
  // A 1024 by 512 picture in a 1024 by 768 view has scale 1 and height 512, so each band is 128
  // high and the lower starts at 640.
  const float band = (screen.height - height) * 0.5f;
  draw->DrawRect(Rect{screen.x, screen.y, screen.width, band}, 0, 0);
  draw->DrawRect(Rect{screen.x, screen.y + (screen.height + height) * 0.5f, screen.width, band}, 0, 0);
}

}  // namespace vost
