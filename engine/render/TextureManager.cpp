/*
 * Keeps the image loaders by extension and a cache of texture data by path, and builds textures
 * over that data. Creation obtains data carrying one reference for the texture, and WrapData
 * passes that reference to the back end's texture, which gives it back through ReleaseTextureData.
 * The cache itself holds no count, so the release that drops the last reference must also remove
 * the entry.
 */
#include "render/TextureManager.h"

#include "files/ResourceList.h"
#include "render/DDSLoader.h"
#include "render/ImageCodecSet.h"
#include "render/JPEGLoader.h"
#include "render/PNGLoader.h"
#include "render/PVRLoader.h"
#include "render/TGALoader.h"
#include "render/TextureBackEnd.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CTextureManager, "CTextureManager", CTextureManagerBase);

CTextureManager::CTextureManager(u32 capabilities, ITextureBackEnd* backEnd)
    : CTextureManagerBase(capabilities), m_pBackEnd(backEnd) {
  AddLoader("tga", new (std::nothrow) CTGALoader());
  AddLoader("pvr", new (std::nothrow) CPVRLoader());
  AddLoader("png", new (std::nothrow) CPNGLoader());
  AddLoader("dds", new (std::nothrow) CDDSLoader());
  AddLoader("jpg", new (std::nothrow) CJPEGLoader());
  AddLoader("ptx", new (std::nothrow) CImageCodecSet());
}

CTextureManager::~CTextureManager() {
  // Released from a copy: each release may remove its entry from the cache.
  TArray<CTextureData*> cached;
  for (const auto& entry : m_mapCache) cached.Append(entry.m_value);
  for (CTextureData* data : cached) ReleaseTextureData(data);
}

void CTextureManager::AddLoader(const char* extension, IImageLoader* loader) {
  // A loader that could not be allocated leaves its extension without one.
  if (loader) m_mapLoaders.Insert(String(extension), TSmartPtr<IImageLoader>(loader));
}

IImageLoader* CTextureManager::FindLoader(const String& extension) const {
  return m_mapLoaders.Find(extension, TSmartPtr<IImageLoader>()).Get();
}

CTextureData* CTextureManager::FindCached(const String& path) const {
  return m_mapCache.Find(path, static_cast<CTextureData*>(nullptr));
}

void CTextureManager::ReleaseTextureData(CTextureData* data) {
  if (!data || !DropReference(data)) return;
  // The entry goes before the delete because its key is read from the data, and because FindCached
  // would otherwise hand out a dangling pointer.
  data->ReleaseGPU();
  m_mapCache.Remove(data->m_sName, data);
  delete data;
}

bool CTextureManager::GetPendingNames(TArray<String>&) { return false; }

void CTextureManager::ProcessPending() {
  // HasPending is virtual and false here, so the first call after MarkReload or MarkReloadModified
  // ends the request; an override that reports pending work keeps it standing.
  if (m_eReloadState != kReloadNone && !HasPending()) m_eReloadState = kReloadNone;
}

CTextureData* CTextureManager::CreateTextureData(CImage* image, const String& name, const Rect& uvRect) {
  if (!image || !m_pBackEnd) return nullptr;
  m_pBackEnd->PrepareImage(*image);
  CTextureData* data = m_pBackEnd->CreateTextureData();
  // The data leaves with count 0, so the caller must add its reference before WrapData, whose
  // failure path drops one.
  if (data) data->SetImage(image, name, uvRect);
  return data;
}

TSmartPtr<CTexture> CTextureManager::WrapData(CTextureData* data, u32 flags) {
  CTexture* texture = m_pBackEnd ? m_pBackEnd->CreateTexture(this, data, flags) : nullptr;
  // The back end takes the reference only on success. With one reference this destroys the data,
  // so callers must not touch it after a null result; shared data merely loses one user.
  if (!texture) ReleaseTextureData(data);
  return TSmartPtr<CTexture>(texture);
}

void CTextureManager::AddTexture(CTexture* texture) {
  if (texture) m_aTextures.Append(TWeakPtr<CTexture>(texture));
}

TSmartPtr<CTexture> CTextureManager::CreateTexture(const char* path, u32 flags) {
  CTextureData* data = LoadTexture(path, flags);
  if (!data) return {};
  TSmartPtr<CTexture> texture = WrapData(data, flags);
  if (!texture) return {};
  CResourceList::Add(*this, texture.Get());
  AddTexture(texture.Get());
  return texture;
}

TSmartPtr<CTexture> CTextureManager::CreateTextureFromImage(CImage* image, const String& name, const Rect& uvRect,
                                                            u32 flags) {
  if (!image) return {};
  Rect uv = uvRect;
  // Works on the copy, since padding narrows the rectangle; nothing is forced here, so only the
  // flags can ask for rounding.
  if (!RoundUp(*image, flags, false, uv)) return {};
  CTextureData* data = CreateTextureData(image, name, uv);
  if (!data) return {};
  // The texture's reference; the data is in no cache.
  data->AddRef();
  data->Upload(this, flags);
  TSmartPtr<CTexture> texture = WrapData(data, flags);
  if (texture) texture->SetUVRect(uv);
  return texture;
}

}  // namespace vost
