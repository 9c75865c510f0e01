#pragma once

// CTextureManagerBase: the part of the renderer's texture manager that the
// file layer sees. It finds texture files by bare or partial names through a
// list of search paths, resolves search paths that begin with ".." against a
// stack of the folders of the resource files being loaded, and carries two
// pieces of load-time state that resource nodes set around their loads: a
// load flag and the current resource list, in which every texture made during
// the load is recorded (CResourceList::Add).
//
// The renderer's CTextureManager derives from this class and overrides every
// virtual operation; the base answers each with a neutral value, so the file
// layer (and its tests) can hold a manager without the renderer. The
// operations that hand out counted textures and images are declared by
// CTextureManager itself, as the file layer cannot name those types.
//
// Search paths are stored with "/" as separator and a trailing "/"; folders on
// the directory stack have no trailing "/". Allocates its path strings. The
// current resource list is not owned. Carries a type record, so that code
// holding the base can tell the renderer's manager. Main thread only.

#include "foundation/Array.h"
#include "foundation/Object.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CFileSystem;
class CImage;
class CResourceList;
class CTextureData;
struct Rect;

class CTextureManagerBase : public IObject {
  VOST_DECLARE_RTTI()

 public:
  /// AddSearchPath's index that appends (and skips a path already present).
  static constexpr u32 kAppend = 0xFFFFFFFFu;
  /// The texture flag that makes UsesLoadFlag answer true on its own.
  static constexpr u32 kFlagLoadFlag = 0x400;

  /// `mode` is the device's texture-compression capability word (1 PVRTC,
  /// 2 ETC1, 4 ATC, 8 S3TC, 0x10 BGRA).
  explicit CTextureManagerBase(u32 mode);
  CTextureManagerBase(const CTextureManagerBase&) = delete;
  CTextureManagerBase& operator=(const CTextureManagerBase&) = delete;
  ~CTextureManagerBase() override;

  // --- The texture manager's operations; the base answers neutrally ---------

  /// Takes one reference off `data`; the last one destroys it.
  virtual void ReleaseTextureData(CTextureData* data);
  /// The texture data of a file, with one reference for the caller; null.
  virtual CTextureData* LoadTexture(const char* path, u32 flags);
  virtual bool IsUploadEnabled() { return false; }
  /// The two reload requests (the second: files modified since their load).
  virtual void MarkReload() {}
  virtual void MarkReloadModified() {}
  virtual void DisableUpload() {}
  virtual void EnableUpload() {}
  /// Appends the names of the files waiting for a reload; false when none.
  virtual bool GetPendingNames(TArray<String>& names);
  virtual bool HasPending() { return false; }
  /// The per-tick step: handles waiting reloads.
  virtual void ProcessPending() {}
  /// Texture data over `image` (not cached), with no reference; null.
  virtual CTextureData* CreateTextureData(CImage* image, const String& name, const Rect& uvRect);

  // --- Search paths ----------------------------------------------------------

  /// Whether a stored search path equals `path` once normalised ("\\" to "/",
  /// a trailing "/" added), ignoring ASCII letter case. False for an empty
  /// path.
  bool HasSearchPath(const char* path) const;
  /// Inserts the normalised `path` at `index` (clamped to the count). With
  /// kAppend a path already present is not added again; any other index
  /// inserts it anyway. An empty path inserts nothing but still marks the
  /// search paths as set.
  void AddSearchPath(const char* path, u32 index = kAppend);
  u32 GetSearchPathCount() const { return m_aSearchPaths.GetCount(); }
  const String& GetSearchPath(u32 index) const { return m_aSearchPaths[index]; }
  bool HasSearchPaths() const { return m_bSearchPathsSet != 0; }

  /// Search path `index` as a folder to look in: unchanged unless it begins
  /// with "..", which climbs from the top of the directory stack one folder
  /// per "../". False with an empty stack or when the climb passes the first
  /// folder. `out` is emptied on failure.
  bool ResolveSearchPath(u32 index, String& out) const;
  /// Finds `name`: unchanged when no search path was ever added or when
  /// `fileSystem` has it as given; else its file name in each resolvable
  /// search path in order, the first that exists. False when none does
  /// (`out` then holds the last candidate).
  bool FindFile(CFileSystem& fileSystem, const char* name, String& out) const;

  // --- Load-time state --------------------------------------------------------

  /// Pushes the folder of `filePath` (backslashes read as "/"), empty for a
  /// bare name.
  void PushDirectory(const char* filePath);
  /// Drops the top folder; nothing on an empty stack.
  void PopDirectory();
  u32 GetDirectoryDepth() const { return m_aDirectories.GetCount(); }
  /// The top folder, or the empty string.
  const String& GetCurrentDirectory() const;

  void SetLoadFlag(u8 flag) { m_uLoadFlag = flag; }
  /// True when the load flag is set or `flags` has kFlagLoadFlag.
  bool UsesLoadFlag(u32 flags) const { return m_uLoadFlag != 0 || (flags & kFlagLoadFlag) != 0; }
  /// `list` is not owned and must outlive its use, until ClearResourceList.
  void SetResourceList(CResourceList* list) { m_pResourceList = list; }
  void ClearResourceList() { m_pResourceList = nullptr; }
  CResourceList* GetResourceList() const { return m_pResourceList; }

  u32 GetMode() const { return m_uMode; }
  /// True for modes 2 and 18: ETC1 is the device's only compressed format.
  bool IsEtc1Only() const { return m_bEtc1Only != 0; }

  /// Takes one count off `object` without destroying it; true when that was
  /// its last (the count was below 2), so the caller disposes of it. A count
  /// already at 0 stays 0. False for null.
  static bool DropReference(CRefObject* object);

 private:
  u8 m_bSearchPathsSet = 0;
  TArray<String> m_aSearchPaths;
  u32 m_uMode;
  u8 m_bEtc1Only;
  u8 m_uLoadFlag = 0;
  CResourceList* m_pResourceList = nullptr;
  TArray<String> m_aDirectories;
};

}  // namespace vost
