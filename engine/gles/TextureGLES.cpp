#include "gles/TextureGLES.h"

#include "files/ResourceList.h"
#include "gles/GLState.h"
#include "render/TextureManager.h"

#include <GLES2/gl2.h>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CTextureGLES, "CTextureGLES", CTexture);
VOST_DEFINE_CLASS_RECORD(CTextureGLES, "TEXT", nullptr);

CTextureGLES::CTextureGLES(CTextureManager* manager, CTextureData* data, u32 flags, u64 tag) : m_uTag(tag) {
  m_pManager = manager;
  m_Size.m_uFlags = flags;
  TakeData(data);
}

CTextureGLES::CTextureGLES(IRenderTarget* target, u32 flags) {
  m_wpRenderTarget = target;
  m_Size.m_uFlags = flags;
  m_Size.m_width = target ? target->GetWidth() : 0;
  m_Size.m_height = target ? target->GetHeight() : 0;
}

CTextureGLES::~CTextureGLES() {
  if (m_pManager && m_pData) m_pManager->ReleaseTextureData(m_pData);
  m_pData = nullptr;
}

void CTextureGLES::TakeData(CTextureData* data) {
  m_pData = KindCast<CTextureDataGLES>(data);
  if (!m_pData) {
    if (data && m_pManager) m_pManager->ReleaseTextureData(data);
    return;
  }
  m_Size.m_width = m_pData->m_width;
  m_Size.m_height = m_pData->m_height;
  m_sFileName = m_pData->m_sName;
  m_rcUV = m_pData->m_rcUV;
}

bool CTextureGLES::Read(CChunkReader& reader) {
  if (!CTexture::Read(reader) || !m_pManager) return false;
  TakeData(m_pManager->LoadTexture(m_sFileName.GetCStr(), GetFlags()));
  CResourceList::Add(*m_pManager, this);
  m_pManager->AddTexture(this);
  if (m_pData) m_uTag = m_pData->GetTag();
  return true;
}

const Rect& CTextureGLES::GetUVRect() const { return m_pData ? m_pData->m_rcUV : m_rcUV; }

bool CTextureGLES::IsSame(const CTexture* other) const {
  if (!other) return false;
  IRenderTarget* mine = GetRenderTarget();
  IRenderTarget* theirs = other->GetRenderTarget();
  if (mine || theirs) return mine == theirs;
  const CTextureGLES* gles = KindCast<CTextureGLES>(other);
  return gles && gles->m_pData == m_pData;
}

void CTextureGLES::UploadOnFirstUse() {
  if (!m_pManager || !m_pData || m_pData->GetGLName() != CTextureDataGLES::kNoTexture) return;
  if (m_pData->m_spImage && m_pData->m_spImage->IsReady()) m_pData->UploadImage(m_pManager, this);
}

void CTextureGLES::Bind() {
  if (IRenderTarget* target = GetRenderTarget()) {
    target->BindTexture();
    return;
  }
  if (!m_pManager || !m_pData) return;
  UploadOnFirstUse();
  GLState::BindTexture(GL_TEXTURE_2D, m_pData->GetGLName());
}

bool CTextureGLES::IsValid() {
  if (!m_pData) return false;
  UploadOnFirstUse();
  return m_pData->GetGLName() != CTextureDataGLES::kNoTexture;
}

CTextureBackEndGLES& CTextureBackEndGLES::Get() {
  static CTextureBackEndGLES s_BackEnd;
  return s_BackEnd;
}

CTextureData* CTextureBackEndGLES::CreateTextureData() { return new (std::nothrow) CTextureDataGLES(); }

CTexture* CTextureBackEndGLES::CreateTexture(CTextureManager* manager, CTextureData* data, u32 flags) {
  return new (std::nothrow) CTextureGLES(manager, data, flags, data ? data->GetTag() : 0);
}

}  // namespace vost
