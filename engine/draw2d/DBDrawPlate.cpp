/*
 * Fills a resource node with a plate, either by reading a plate file or by taking over the object
 * of a linked node. CDBDrawPlate::Load holds this path for both kinds of node. CDBTextureAtlas
 * changes only what gets made, through Allocate and CreatePlate, so its files are read into a
 * CTextureAtlas.
 */
#include "draw2d/DBDrawPlate.h"

#include "database/DBManager.h"
#include "draw2d/DrawPlate.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBDrawPlate, "CDBDrawPlate", CDBResource);
VOST_DEFINE_CLASS_RECORD(CDBDrawPlate, "DBDP", "plate");
VOST_DEFINE_RTTI(CDBTextureAtlas, "CDBTextureAtlas", CDBDrawPlate);
VOST_DEFINE_CLASS_RECORD(CDBTextureAtlas, "DBTA", "atlas");

void CDBDrawPlate::RegisterKind(CDBManager& database) { database.RegisterClass(&CDBDrawPlate::ms_ClassRecord); }

void CDBTextureAtlas::RegisterKind(CDBManager& database) { database.RegisterClass(&CDBTextureAtlas::ms_ClassRecord); }

CDBDrawPlate::CDBDrawPlate() : CDBResource(true, false) { SetString("texture", ""); }

TSmartPtr<CDBNode> CDBDrawPlate::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBDrawPlate()); }

TSmartPtr<CDrawPlate> CDBDrawPlate::CreatePlate() const {
  return TSmartPtr<CDrawPlate>(new (std::nothrow) CDrawPlate());
}

bool CDBDrawPlate::Load(CFactoryContext* context, u32 option) {
  if (m_spObject) return true;
  const String url = GetURL();
  if (url.IsEmpty()) return false;

  if (IsFileURL(url)) {
    const String texture = GetString("texture", String::GetEmpty());
    const TSmartPtr<CDrawPlate> plate = CreatePlate();
    // The null test must come first, since CreatePlate can fail to allocate. The node takes the
    // plate only after a complete read, so it does not expose a partly read one.
    if (!plate || !plate->ReadPlateFile(context, String(GetFilePath(url)), texture, option)) return false;
    m_spObject = plate.Get();
    return true;
  }

  const CDBNodePtr target = ResolveLink(url);
  // This catches only a link straight back to this node; a longer circle gets past it.
  if (target.IsNull() || target.Get() == this) return false;
  // The link's target loads with this load's flag.
  return LoadLinkTarget(target, context, option);
}

TSmartPtr<CDBNode> CDBTextureAtlas::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBTextureAtlas());
}

TSmartPtr<CDrawPlate> CDBTextureAtlas::CreatePlate() const {
  return TSmartPtr<CDrawPlate>(new (std::nothrow) CTextureAtlas());
}

}  // namespace vost
