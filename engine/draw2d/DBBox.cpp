/*
 * Finds a plate tile by name and remembers it weakly: GetObject tries the kept tile first, then
 * the registry, and Touch empties the slot so that a changed name is looked up afresh.
 */
#include "draw2d/DBBox.h"

#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBBox, "CDBBox", CDBBoxNode);
VOST_DEFINE_CLASS_RECORD(CDBBox, "DBBX", "box");

void RegisterDBBox(CDBManager& database) { database.RegisterClass(&CDBBox::ms_ClassRecord); }

CDBBox::CDBBox() { SetString("box", "", &m_sBox); }

TSmartPtr<CDBNode> CDBBox::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBBox()); }

IObject* CDBBox::GetObject() {
  if (CPlateTile* kept = m_wpTile.Get()) return kept;
  if (m_sBox.IsEmpty()) return nullptr;
  CEngineGameApp* app = CEngineGameApp::Get();
  CTileMap* registry = app ? app->GetPlateRegistry() : nullptr;
  CPlateTile* tile = registry ? registry->FindTile(m_sBox.GetCStr()) : nullptr;
  // A failed lookup stores null, so the next call asks the registry again.
  m_wpTile = tile;
  return tile;
}

void CDBBox::Touch() {
  CDBBoxNode::Touch();
  m_wpTile.Reset();
}

}  // namespace vost
