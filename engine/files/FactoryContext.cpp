/*
 * Fills a class registry once, at construction, then uses it to turn resource files and embedded
 * objects into C++ objects and back. A file read runs from the platform's file device to
 * CObjectStream, which looks up classes in that registry. Because the registry carries the factory
 * as its context, code that holds only a chunk reader gets back here through FromReader and reads
 * nested objects with the same registry and progress listener.
 */
#include "files/FactoryContext.h"

#include "database/ObjectStream.h"
#include "database/VariantFactory.h"
#include "files/DummyResource.h"
#include "files/FactoryHolders.h"
#include "files/FileSystem.h"
#include "files/TextureManagerBase.h"
#include "foundation/File.h"
#include "platform/Platform.h"

namespace vost {

VOST_DEFINE_RTTI(CFactoryContext, "CFactoryContext", IObject);

CFactoryContext::CFactoryContext() : m_Registry(kFileTag, kVersion, kMinVersion) {
  if (TextureManagerCreator create = CFactoryHolders::GetTextureManagerCreator()) m_pTextureManager = create();
  m_Registry.SetContext(this);
  RegisterHolders();
}

CFactoryContext::~CFactoryContext() {
  delete m_pTextureManager;
  m_pTextureManager = nullptr;
}

// Runs once, from the constructor, so a slot or hook filled later does not reach this factory.
void CFactoryContext::RegisterHolders() {
  for (u32 i = 0; i < static_cast<u32>(EFactoryHolder::Count); ++i) {
    if (const CClassRecord* record = CFactoryHolders::Get(static_cast<EFactoryHolder>(i))) m_Registry.Insert(record);
  }
  if (TextureClassRegistrar registerTexture = CFactoryHolders::GetTextureClassRegistrar()) registerTexture(m_Registry);
  CVariantFactory::RegisterAllTypes(m_Registry);
}

CSerializable* CFactoryContext::LoadFile(const char* path) {
  CPlatform* platform = CPlatform::Get();
  CFileSystem* fileSystem = platform ? platform->GetFileDevice() : nullptr;
  // Here the answer is null without a log line. Past this test platform is known to be non-null,
  // which the Log call below relies on.
  if (!fileSystem || !path) return nullptr;
  // A scene, a character or any resource file that does not load leaves
  // its part of the game missing: one line says which file and why.
  const char* why = "it cannot be opened";
  CSerializable* object = nullptr;
  if (TSmartPtr<IFile> file = fileSystem->OpenDB(path)) {
    // Search paths that begin with ".." resolve against this file's folder.
    if (m_pTextureManager) m_pTextureManager->PushDirectory(path);
    object = CObjectStream::ReadRoot(&m_Registry, file->GetStream(), &why);
    // Popped even when ReadRoot gave null, so the stack does not keep this file's folder.
    if (m_pTextureManager) m_pTextureManager->PopDirectory();
  }
  if (!object) {
    String line;
    line.Format("resource: cannot read %s: %s", fileSystem->NameForMessage(path).GetCStr(), why);
    platform->Log(line.GetCStr());
  }
  return object;
}

CSerializable* CFactoryContext::ReadObject(CChunkReader& reader) {
  CSerializable* object = CObjectStream::ReadObject(&m_Registry, reader);
  if (!object) return nullptr;
  if (m_pProgressListener) {
    // Both figures are cut to whole KiB before dividing: at byte 1500 of 2500 that is 1 / 2 = 0.5.
    const u32 kib = reader.GetLength() / 1024;
    const u32 read = reader.Tell() / 1024;
    m_pProgressListener->OnProgress(kib > 0 ? static_cast<float>(read) / static_cast<float>(kib) : 1.0f);
  }
  return object;
}

bool CFactoryContext::WriteObject(const CSerializable* object, CChunkWriter& writer) {
  if (object) return CObjectStream::WriteObject(&m_Registry, object, writer);
  const CDummyResource placeholder;
  return CObjectStream::WriteObject(&m_Registry, &placeholder, writer);
}

CFactoryContext* CFactoryContext::FromReader(const CChunkReader& reader) {
  const CObjectRegistry* registry = reader.GetRegistry();
  return registry ? KindCast<CFactoryContext>(registry->GetContext()) : nullptr;
}

}  // namespace vost
