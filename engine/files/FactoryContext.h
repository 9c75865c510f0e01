#pragma once

// CFactoryContext: the engine's resource factory. It reads the resource files
// (scene-graph trees, meshes, animations, collision data, material tables),
// which are object files with the file tag 0x1A2B3C4D and versions 0x10010 to
// 0x10045 (written: 0x10045), through a registry of the classes such files may
// hold; and it owns the texture manager through which textures named in those
// files are made.
//
// The registry is filled by the constructor in a fixed order: the holder
// classes that the libraries handed to CFactoryHolders, then the platform's
// texture class ("TEXT"), then the typed-value kinds. The registry's context
// is the factory itself, so a class reading from one of its streams finds it
// with FromReader. The game adds classes of its own to the registry later.
//
// One instance, made by the engine application and kept for its life. Owns
// the registry and the texture manager (made by the platform's hook; null
// when no hook is set or the allocation failed, so users test it). The
// progress listener is not owned. Not counted, not copyable; main thread only.

#include "database/ObjectRegistry.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Object.h"
#include "foundation/Serializable.h"
#include "foundation/Types.h"

namespace vost {

class CTextureManagerBase;

/// Hears how far the stream of a resource file has been read.
class IFactoryProgressListener {
 public:
  /// `fraction` in whole KiB read over whole KiB in the stream; 1 for a
  /// stream under 1 KiB.
  virtual void OnProgress(float fraction) = 0;
  virtual ~IFactoryProgressListener() = default;
};

class CFactoryContext : public IObject {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kFileTag = 0x1A2B3C4D;
  static constexpr u32 kVersion = 0x10045;
  static constexpr u32 kMinVersion = 0x10010;

  CFactoryContext();
  CFactoryContext(const CFactoryContext&) = delete;
  CFactoryContext& operator=(const CFactoryContext&) = delete;
  /// Deletes the texture manager, then the registry.
  ~CFactoryContext() override;

  /// Reads the resource file at `path` on the platform's file device. While
  /// it reads, the file's folder is the top of the texture manager's
  /// directory stack. The object comes back uncounted (the caller takes it
  /// over); null when the file does not open, its header is refused or its
  /// root object is unknown or unreadable.
  CSerializable* LoadFile(const char* path);
  /// Reads one embedded object with this factory's registry and tells the
  /// progress listener (not for null). Uncounted, as LoadFile.
  CSerializable* ReadObject(CChunkReader& reader);
  /// Writes one embedded object; null is written as an empty "#RES" record,
  /// which reads back as null. False when the writer fails.
  bool WriteObject(const CSerializable* object, CChunkWriter& writer);

  /// The factory whose registry `reader` reads with, or null when that
  /// registry's context is not a factory (or there is no registry).
  static CFactoryContext* FromReader(const CChunkReader& reader);

  CObjectRegistry m_Registry;
  CTextureManagerBase* m_pTextureManager = nullptr;
  IFactoryProgressListener* m_pProgressListener = nullptr;

 private:
  void RegisterHolders();
};

}  // namespace vost
