#include "files/DBResource.h"

#include "database/DBManager.h"
#include "database/DBPath.h"
#include "database/DBURL.h"
#include "files/FactoryContext.h"
#include "files/ResourceReadiness.h"
#include "files/TextureManagerBase.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CDBResource, "CDBResource", CDBResourceNode);
VOST_DEFINE_CLASS_RECORD(CDBResource, "DBRE", "res");

i32 CDBResource::ms_iLinkDepth = 0;
bool CDBResource::ms_bLinkDepthSpent = false;
ResourceNodeFinder CDBResource::ms_pfnFindNode = nullptr;

void RegisterDBResource(CDBManager& database) { database.RegisterClass(&CDBResource::ms_ClassRecord); }

// --- Scopes -----------------------------------------------------------------------

class CDBResource::CLinkScope {
 public:
  CLinkScope() { ++ms_iLinkDepth; }
  ~CLinkScope() {
    if (--ms_iLinkDepth == 0) ms_bLinkDepthSpent = false;
  }
  CLinkScope(const CLinkScope&) = delete;
  CLinkScope& operator=(const CLinkScope&) = delete;

  /// False once the walks in progress, this one included, pass the limit;
  /// the outermost walk then learns of it through IsSpent.
  bool IsWithinLimit() const {
    if (ms_iLinkDepth <= kMaxLinkDepth) return true;
    ms_bLinkDepthSpent = true;
    return false;
  }
  /// Whether a walk nested in this one ran into the limit: the links go round,
  /// and every link on the way fails, not only the deepest.
  static bool IsSpent() { return ms_bLinkDepthSpent; }
};

namespace {

/// Points the texture manager's load flag and current resource list at one
/// node's load, and puts the previous ones back when it goes: a load nested in
/// another (a link, a file that loads more) must not end the outer one's
/// recording.
class CTextureLoadScope {
 public:
  CTextureLoadScope(CFactoryContext* context, u32 option, CResourceList* list)
      : m_pManager(context ? context->m_pTextureManager : nullptr) {
    if (!m_pManager) return;
    m_bFlag = m_pManager->UsesLoadFlag(0);
    m_pList = m_pManager->GetResourceList();
    m_pManager->SetLoadFlag(static_cast<u8>(option & 1));
    m_pManager->SetResourceList(list);
  }
  ~CTextureLoadScope() {
    if (!m_pManager) return;
    m_pManager->SetLoadFlag(m_bFlag ? 1 : 0);
    m_pManager->SetResourceList(m_pList);
  }
  CTextureLoadScope(const CTextureLoadScope&) = delete;
  CTextureLoadScope& operator=(const CTextureLoadScope&) = delete;

 private:
  CTextureManagerBase* m_pManager;
  bool m_bFlag = false;
  CResourceList* m_pList = nullptr;
};

}  // namespace

// --- The node -------------------------------------------------------------------------

CDBResource::CDBResource() : CDBResource(true, true) {}

CDBResource::CDBResource(bool declareURL, bool declareNodeName) {
  if (declareURL) SetString("url", "");
  if (declareNodeName) SetString("nodename", "");
}

CDBResource::~CDBResource() {
  m_Dependencies.Clear();
  m_spObject.Reset();
}

TSmartPtr<CDBNode> CDBResource::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBResource()); }

void CDBResource::Assign(const CDBNode* other) {
  CDBNode::Assign(other);
  if (const CDBResource* source = KindCast<CDBResource>(other)) m_spObject = source->m_spObject;
}

bool CDBResource::IsFileURL(const String& url) {
  return url.GetLength() >= 5 && std::strncmp(url.GetCStr(), "file:", 5) == 0;
}

const String& CDBResource::GetURL() const { return GetString("url", String::GetEmpty()); }

CDBNodePtr CDBResource::ResolveLink(const String& url) const {
  const CDBNodePtr parent(GetParent());
  return parent.Resolve(CDBURL(url));
}

bool CDBResource::LoadLinkTarget(const CDBNodePtr& target, CFactoryContext* context, u32 option) {
  CLinkScope scope;
  if (!scope.IsWithinLimit()) return false;
  target.LoadResources(context, option);
  if (CLinkScope::IsSpent()) return false;
  // Every resource object is counted (its holder keeps it in a TSmartPtr).
  m_spObject = static_cast<CRefObject*>(target.GetResource());
  return true;
}

bool CDBResource::Load(CFactoryContext* context, u32 option) {
  if (m_spObject) return true;
  const String url = GetURL();
  if (url.IsEmpty()) return false;

  if (IsFileURL(url)) {
    if (!context) return false;
    CTextureLoadScope textures(context, option, &m_Dependencies);
    m_spObject = context->LoadFile(GetFilePath(url));
    return m_spObject.Get() != nullptr;
  }

  const CDBNodePtr target = ResolveLink(url);
  if (target.IsNull() || target.Get() == this) return false;
  // Textures the target's loads make are this node's dependencies too.
  CTextureLoadScope textures(context, option, &m_Dependencies);
  return LoadLinkTarget(target, context) && m_spObject.Get() != nullptr;
}

void CDBResource::Unload() {
  m_spObject.Reset();
  m_Dependencies.Clear();
}

void CDBResource::SetObject(CRefObject* object) {
  m_spObject = object;
  m_Dependencies.Clear();
}

IObject* CDBResource::GetObject() {
  if (!m_spObject) {
    const String url = GetURL();
    if (url.IsEmpty() || IsFileURL(url)) return nullptr;
    const CDBNodePtr target = ResolveLink(url);
    if (target.IsNull() || target.Get() == this) return nullptr;
    CLinkScope scope;
    if (!scope.IsWithinLimit()) return nullptr;
    m_spObject = static_cast<CRefObject*>(target.GetResource());
  }
  const String& name = GetString("nodename", String::GetEmpty());
  if (name.IsEmpty()) return m_spObject.Get();
  // Only scene-graph objects have named parts; without the scene graph's
  // finder no object can be one.
  return ms_pfnFindNode && m_spObject ? ms_pfnFindNode(m_spObject.Get(), name.GetCStr()) : nullptr;
}

CDBResource* CDBResource::GetSourceResource() {
  const String url = GetURL();
  if (IsFileURL(url)) return this;
  if (url.IsEmpty()) return nullptr;
  const CDBNodePtr target = ResolveLink(url);
  if (target.IsNull()) return nullptr;
  if (target.Get() == this) return this;
  CDBResource* next = KindCast<CDBResource>(target.Get());
  if (!next) return nullptr;
  CLinkScope scope;
  return scope.IsWithinLimit() ? next->GetSourceResource() : nullptr;
}

bool CDBResource::GetRootFolder(String& out) {
  const String& url = GetURL();
  if (!IsFileURL(url)) return false;
  const String folder = Path_GetFolder(Path_Normalize(GetFilePath(url)), false);
  if (folder.IsEmpty()) return false;
  const TArray<String> parts = SplitString(folder, '/', false);
  if (parts.IsEmpty()) return false;
  out = parts[0];
  return true;
}

bool CDBResource::IsReady() {
  for (u32 i = 0; i < m_Dependencies.GetCount(); ++i) {
    IResourceReadiness* object = KindCast<IResourceReadiness>(m_Dependencies.Get(i));
    if (object && !object->IsReady()) return false;
  }
  return true;
}

}  // namespace vost
