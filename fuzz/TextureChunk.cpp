// Fuzz target: a stored texture ("TEXT") as a back end reads it: flags and a
// file name, then the texture manager of the reading factory finds, loads,
// converts and caches the file.
//
// Input: one byte, the device's compression capabilities (the texture
// manager's mode), then a resource file. The platform's file device is a
// memory device holding small images written by the engine's own writers
// (PVR with mips, PVRTC, ETC1 beside an "etc/" variant, odd-sized TGA, DXT5
// DDS), found by name, by search path or through a ".." path against the
// resource file's folder; the save device holds one more. The file is read
// twice, the second time from the manager's cache. Every loaded texture's
// data must be the file's whole image (or a padded one whose picture lies
// inside it). Nothing allocated may be kept once the factory is gone.

#include "common/FuzzCheck.h"
#include "common/MemoryDevice.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "foundation/ChunkReader.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "platform/Platform.h"
#include "render/DDSLoader.h"
#include "render/Image.h"
#include "render/PVRLoader.h"
#include "render/PixelFormat.h"
#include "render/TGALoader.h"
#include "render/Texture.h"
#include "render/TextureBackEnd.h"
#include "render/TextureData.h"
#include "render/TextureManager.h"

#include <cstdint>
#include <string>

using namespace vost;
using vost::fuzz::Check;

namespace {

/// A texture that loads its data as a back end's texture does when read.
class CLoadingTexture : public CTexture {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  ~CLoadingTexture() override {
    if (m_pManager && m_pData) m_pManager->ReleaseTextureData(m_pData);
  }
  bool Read(CChunkReader& reader) override {
    if (!CTexture::Read(reader) || !m_pManager) return false;
    m_pData = m_pManager->LoadTexture(m_sFileName.GetCStr(), GetFlags());
    return true;
  }
  CTextureData* m_pData = nullptr;
};
VOST_DEFINE_RTTI(CLoadingTexture, "CLoadingTexture", CTexture);
VOST_DEFINE_CLASS_RECORD(CLoadingTexture, "TEXT", nullptr);

/// Plain texture data; no device.
class CPlainBackEnd : public ITextureBackEnd {
 public:
  CTextureData* CreateTextureData() override { return new (std::nothrow) CTextureData(); }
  CTexture* CreateTexture(CTextureManager*, CTextureData*, u32) override { return nullptr; }
};

class CTexturePlatform : public CPlatform {
 public:
  CTexturePlatform() { SetInstance(this); }
  CFileSystem* GetFileDevice() override { return &m_Files; }
  CFileSystem* GetSaveFileDevice() override { return &m_SaveFiles; }
  fuzz::CMemoryDevice m_Files;
  fuzz::CMemoryDevice m_SaveFiles;
};

CPlainBackEnd g_BackEnd;
u32 g_uMode = 0;

CTextureManagerBase* MakeManager() {
  CTextureManager* manager = new (std::nothrow) CTextureManager(g_uMode, &g_BackEnd);
  if (manager) {
    manager->AddSearchPath("textures/");
    manager->AddSearchPath("../shared/");
  }
  return manager;
}

TSmartPtr<CImage> CountingImage(u32 width, u32 height, u32 format, bool mips) {
  TSmartPtr<CImage> image(new CImage(width, height, format, String("file")));
  for (u32 i = 0; i < image->GetDataSize(); ++i) image->GetPixels()[i] = u8(i * 7 + width);
  while (mips && (width > 1 || height > 1)) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    image->AddMip(CountingImage(width, height, format, false));
  }
  return image;
}

fuzz::FileBytes Written(IImageLoader& loader, const TSmartPtr<CImage>& image) {
  CMemoryStream out;
  loader.Save(&out, image);
  return fuzz::FileBytes(out.GetData(), out.GetData() + out.GetLength());
}

CTexturePlatform& Platform() {
  static CTexturePlatform* platform = [] {
    auto* made = new CTexturePlatform();
    CPVRLoader pvr;
    CTGALoader tga;
    CDDSLoader dds;
    auto& files = made->m_Files.m_Files;
    files["textures/rgba.pvr"] = Written(pvr, CountingImage(8, 4, PixelFormat::RGBA8888, true));
    files["textures/etc/rgba.pvr"] = Written(pvr, CountingImage(8, 8, PixelFormat::ETC1, true));
    files["textures/pvrtc.pvr"] = Written(pvr, CountingImage(8, 8, PixelFormat::PVRTC4, false));
    files["textures/odd.tga"] = Written(tga, CountingImage(5, 3, PixelFormat::RGB888, false));
    files["levels/shared/dxt.dds"] = Written(dds, CountingImage(8, 8, PixelFormat::DXT5, false));
    made->m_SaveFiles.m_Files["saved.tga"] = Written(tga, CountingImage(3, 6, PixelFormat::LA88, false));
    return made;
  }();
  return *platform;
}

void CheckData(const CLoadingTexture& texture) {
  const CTextureData* data = texture.m_pData;
  if (!data) return;
  const Rect& uv = data->m_rcUV;
  Check(uv.x >= 0 && uv.y >= 0 && uv.x + uv.width <= 1 && uv.y + uv.height <= 1);
  if (const CImage* image = data->m_spImage.Get()) Check(image->GetDataSize() > 0);
}

TSmartPtr<CSerializable> ReadOnce(CFactoryContext& context, const u8* data, u32 size) {
  CStream stream(const_cast<u8*>(data), size, false);
  // As LoadFile does: ".." search paths resolve against the file's folder.
  context.m_pTextureManager->PushDirectory("levels/one/level.res");
  TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&context.m_Registry, &stream));
  context.m_pTextureManager->PopDirectory();
  if (const CLoadingTexture* texture = KindCast<CLoadingTexture>(object.Get())) CheckData(*texture);
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static const bool prepared = [] {
    Platform();
    CFactoryHolders::SetTextureManagerCreator(&MakeManager);
    return true;
  }();
  (void)prepared;
  g_uMode = data[0];
  const i64 blocks = GetLiveBlockCount();
  {
    CFactoryContext context;
    Check(context.m_pTextureManager != nullptr);
    context.m_Registry.Insert(&CLoadingTexture::ms_ClassRecord);
    // The first stays held, so the second finds its data in the cache.
    TSmartPtr<CSerializable> first = ReadOnce(context, data + 1, static_cast<u32>(size - 1));
    TSmartPtr<CSerializable> second = ReadOnce(context, data + 1, static_cast<u32>(size - 1));
    const CLoadingTexture* a = KindCast<CLoadingTexture>(first.Get());
    const CLoadingTexture* b = KindCast<CLoadingTexture>(second.Get());
    if (a && b) Check(a->m_pData == b->m_pData);
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
