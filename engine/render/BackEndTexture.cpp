/*
 * Ties a texture to either cached texture data or a render target. Data comes in through a
 * constructor or Read, and both pass it to TakeData, which keeps it only when its kind matches.
 * The reference kept there goes back to the manager in the destructor. The device copy is made
 * late: UploadOnFirstUse does nothing until the image is ready, and IsValid tries again on each
 * call.
 */
#include "render/BackEndTexture.h"

#include "files/ResourceList.h"
#include "render/TextureData.h"
#include "render/TextureManager.h"

namespace vost {

VOST_DEFINE_RTTI(CBackEndTexture, "CBackEndTexture", CTexture);

CBackEndTexture::CBackEndTexture(const CRTTI& dataKind, CTextureManager* manager, CTextureData* data, u32 flags)
    : m_pDataKind(&dataKind) {
  m_pManager = manager;
  m_Size.m_uFlags = flags;
  TakeData(data);
}

CBackEndTexture::CBackEndTexture(const CRTTI& dataKind, CTextureManager* manager, IRenderTarget* target, u32 flags)
    : m_pDataKind(&dataKind) {
  m_pManager = manager;
  m_wpRenderTarget = target;
  m_Size.m_uFlags = flags;
  m_Size.m_width = target ? target->GetWidth() : 0;
  m_Size.m_height = target ? target->GetHeight() : 0;
}

CBackEndTexture::~CBackEndTexture() {
  if (m_pManager && m_pData) m_pManager->ReleaseTextureData(m_pData);
  m_pData = nullptr;
}

void CBackEndTexture::TakeData(CTextureData* data) {
  // On a mismatch the size, name and UV rectangle keep their earlier values, because the copies
  // below are skipped.
  m_pData = IsKindOf(data, m_pDataKind) ? data : nullptr;
  if (!m_pData) {
    if (data && m_pManager) m_pManager->ReleaseTextureData(data);
    return;
  }
  m_Size.m_width = m_pData->m_width;
  m_Size.m_height = m_pData->m_height;
  m_sFileName = m_pData->m_sName;
  m_rcUV = m_pData->m_rcUV;
}

bool CBackEndTexture::Read(CChunkReader& reader) {
  if (!CTexture::Read(reader) || !m_pManager) return false;
  TakeData(m_pManager->LoadTexture(m_sFileName.GetCStr(), GetFlags()));
  CResourceList::Add(*m_pManager, this);
  m_pManager->AddTexture(this);
  return true;
}

const Rect& CBackEndTexture::GetUVRect() const { return m_pData ? m_pData->m_rcUV : m_rcUV; }

bool CBackEndTexture::IsSame(const CTexture* other) const {
  if (!other) return false;
  IRenderTarget* mine = GetRenderTarget();
  IRenderTarget* theirs = other->GetRenderTarget();
  // A texture over a target never equals one over data, since one of the two pointers is then
  // null.
  if (mine || theirs) return mine == theirs;
  const CBackEndTexture* texture = KindCast<CBackEndTexture>(other);
  // Two textures of one kind that both lack data count as the same.
  return texture && texture->m_pDataKind == m_pDataKind && texture->m_pData == m_pData;
}

void CBackEndTexture::UploadOnFirstUse() {
  if (!m_pManager || !m_pData || m_pData->HasDeviceTexture()) return;
  if (m_pData->m_spImage && m_pData->m_spImage->IsReady()) m_pData->UploadImage(m_pManager, this);
}

bool CBackEndTexture::IsValid() {
  if (!m_pData) return false;
  UploadOnFirstUse();
  return m_pData->HasDeviceTexture();
}

}  // namespace vost
