#pragma once

// CProgramCacheGLES: turns pairs of shader source files into linked OpenGL ES
// programs, keeps every program it made, finds named programs again by their
// 32-bit id and remembers the current program so that repeated uses cost no
// GL call. The OpenGL ES device owns one for its whole life.
//
// Program ids are four-character codes in the multi-character-constant order
// (most significant character first, see FourCCMsbFirst): 'GAUS' is
// 0x47415553. Id 0 makes an anonymous program, never entered in the id map
// and reached only through the pointer Load returned. The cache owns every
// program; anonymous ones live until the cache ends, named ones until
// ReleaseNamedPrograms. Sources are read below "shaders/" and then
// "shaders/vost/" through a file system (the platform's game-data device
// unless another is given) and handed to GL unchanged; each must hold 1 to
// 32,765 bytes. A failed compile or link deletes the GL objects it made and
// writes the GL info log (at most 512 bytes) to the log.
//
// Calls GL through the plain forwarders of GLES. Allocates each program and
// the map's and list's storage. Main thread (the GL context's) only.

#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class IFileSystem;
class ILog;

/// One linked program. Deleting it deletes its GL shaders and program.
class CProgramGLES {
 public:
  CProgramGLES(u32 program, u32 id) : m_uProgram(program), m_uId(id) {}
  ~CProgramGLES();
  CProgramGLES(const CProgramGLES&) = delete;
  CProgramGLES& operator=(const CProgramGLES&) = delete;

  /// The GL program object; 0 once released.
  u32 m_uProgram;
  /// 0 for an anonymous program.
  u32 m_uId;
};

class CProgramCacheGLES {
 public:
  /// Sources this long or longer are refused (a string's capacity).
  static constexpr u32 kSourceSizeLimit = 32766;
  static constexpr u32 kInfoLogSize = 512;

  using ProgramMap = TMap<u32, CProgramGLES*, TStdHash<8, u32>, TStdAllocator<256, 64>>;

  /// Reads sources through `files` (not owned), or through the platform's
  /// game-data file device when null.
  explicit CProgramCacheGLES(IFileSystem* files = nullptr);
  /// glUseProgram(0), then every program is released and freed.
  ~CProgramCacheGLES();
  CProgramCacheGLES(const CProgramCacheGLES&) = delete;
  CProgramCacheGLES& operator=(const CProgramCacheGLES&) = delete;

  /// The program with a non-zero `id` when the cache holds it (the files are
  /// then not looked at); else reads, compiles and links the two sources,
  /// keeps the program under `id` and returns it. Null when a source is
  /// missing, empty or too long in both folders (no GL object made), or when
  /// a compile or link fails. Never makes the program current. Failures are
  /// written to the log only with `reportErrors` (callers that retry a
  /// program on every draw report its first failure only).
  CProgramGLES* Load(u32 id, const char* vertexFile, const char* fragmentFile, bool reportErrors = true);
  /// An anonymous program: always built anew.
  CProgramGLES* Load(const char* vertexFile, const char* fragmentFile) { return Load(0, vertexFile, fragmentFile); }

  /// 0 when the current program has `id` (no GL call); -1 when no program
  /// has it (the current one stays); else makes it current and returns 1.
  i32 UseById(u32 id);
  /// 0 when `program` is already current (null when none is); null clears
  /// the current program with glUseProgram(0) and returns -1; else makes it
  /// current and returns 1.
  i32 Use(CProgramGLES* program);
  CProgramGLES* GetCurrent() const { return m_pCurrent; }

  /// The location of an active uniform or attribute, -1 when there is none.
  i32 GetUniformLocation(const CProgramGLES* program, const char* name) const;
  i32 GetAttribLocation(const CProgramGLES* program, const char* name) const;

  /// Releases every named program; anonymous ones stay. No program is
  /// current afterwards (no GL call is made for that).
  void ReleaseNamedPrograms();

  /// Looks for "shaders/" + name, then "shaders/vost/" + name; on success
  /// `name` becomes the path found and `text` its contents.
  bool FindSource(String& name, String& text);
  /// Reads one source of 1 to kSourceSizeLimit - 1 bytes.
  bool ReadSource(const char* path, String& text);

  /// Where compile and link failures are written (not owned); null writes
  /// them to the platform's log.
  void SetLog(ILog* log) { m_pLog = log; }
  /// The GL info log of the last failure (one buffer per process).
  static const char* GetLastInfoLog();

  u32 GetProgramCount() const { return m_Programs.GetCount(); }

 private:
  u32 Compile(u32 type, const String& source, const String& path, bool reportErrors);
  void Report(const char* format, const char* what, const char* path);

  IFileSystem* m_pFiles;
  ILog* m_pLog = nullptr;
  ProgramMap m_Map;
  TArray<CProgramGLES*> m_Programs;
  CProgramGLES* m_pCurrent = nullptr;
};

}  // namespace vost
