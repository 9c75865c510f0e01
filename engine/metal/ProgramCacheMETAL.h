#pragma once

// CMETALProgram: one Metal program, a vertex function and (except for
// depth-only programs) a fragment function taken by name from the shader
// library. When built it learns its uniform block (the struct of its vertex
// function's first struct buffer, and that buffer's size) from a pipeline
// made only to reflect the vertex function; it answers its vertex
// attributes' indices from the function and its uniforms' byte offsets from
// that struct, by name, and builds its render pipeline states on demand, one
// per pipeline key, from its two functions. A pipeline Metal refuses is
// logged once, with Metal's reason: ">>CMETALProgram ERROR: '<reason>'".
//
// CProgramCache: builds each program once, finds programs again by a 32-bit
// id (any id the caller chooses; 0 asks for the cache's next one),
// remembers the current program and hands each use of a program a fresh
// uniform block from the device's ring, which the device's uniform writers
// fill. A program is never released or rebuilt: an id keeps the program
// first built under it.
//
// The cache owns its programs and deletes them with itself; it borrows the
// Metal device, the library and the render device, which must outlive it. Programs and the map's and
// list's storage are allocated when built; a use allocates nothing. Main
// thread only.

#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/Types.h"
#include "metal/MetalInterface.h"
#include "metal/StateCacheMETAL.h"

namespace vost {

class CProgramCache;
class CRenderMETAL;
class ILog;

class CMETALProgram {
 public:
  CMETALProgram(const CMETALProgram&) = delete;
  CMETALProgram& operator=(const CMETALProgram&) = delete;

  /// The program the cache holds under a non-zero `id` (the names are then
  /// not looked at); else takes the vertex function and, when a name is
  /// given, the fragment function from the cache's library and keeps a new
  /// program under `id` (0: the cache's next id). Null, with nothing kept,
  /// when a function is missing or of the other stage, or memory runs out.
  /// Never makes the program current.
  static CMETALProgram* Build(CProgramCache& cache, u32 id, const char* vertexName, const char* fragmentName);

  /// The index of the vertex function's attribute of that name; -1 when it
  /// has none.
  i32 GetAttributeIndex(const char* name) const;
  /// The byte offset of that uniform in the uniform block (members of nested
  /// structs included); -1 when absent, for null, or without a uniform struct.
  i32 GetUniformIndex(const char* name) const;
  /// The render pipeline state for `key` (a pipeline key of the device),
  /// made from the key's description, the two functions and the draw's
  /// vertex descriptor on first request; nil when Metal refused it (then
  /// logged, and not asked again).
  MetalHandle GetPipelineState(IMetalDevice& device, u64 key, const SMetalVertexDescriptor* vertex = nullptr);

  u32 GetId() const { return m_uId; }
  const SMetalFunction* GetVertexFunction() const { return m_pVertex; }
  /// Null for a program without a fragment stage.
  const SMetalFunction* GetFragmentFunction() const { return m_pFragment; }
  /// The block the last use handed out; null before one or for size 0.
  u8* GetUniformBlock() const { return m_pUniformBlock; }
  /// 0 when reflection found no uniform block (or failed).
  u32 GetUniformSize() const { return m_uUniformSize; }
  /// Null when reflection found no uniform block (or failed).
  const SMetalStructType* GetUniformStruct() const { return m_pUniforms; }

 private:
  friend class CProgramCache;
  CMETALProgram(CProgramCache& cache, const SMetalFunction* vertex, const SMetalFunction* fragment, u32 id);
  /// The uniform block by reflection of the vertex function; nothing when
  /// Metal refuses the reflection pipeline.
  void ReflectUniforms(IMetalDevice& device);

  CProgramCache& m_Cache;
  const SMetalFunction* m_pVertex;
  const SMetalFunction* m_pFragment;
  const SMetalStructType* m_pUniforms = nullptr;
  u32 m_uUniformSize = 0;
  u8* m_pUniformBlock = nullptr;
  u32 m_uId;
  CPipelineStateList m_PipelineStates;
};

class CProgramCache {
 public:
  using ProgramMap = TMap<u32, CMETALProgram*, TStdHash<8, u32>, TStdAllocator<256, 64>>;

  /// `device` (may be null: no uniform blocks) takes each use's block and
  /// the current program; without a library nothing is built, and without
  /// a Metal device no program learns its uniform block.
  CProgramCache(IMetalDevice* metal, IMetalLibrary* library, CRenderMETAL* device);
  ~CProgramCache();
  CProgramCache(const CProgramCache&) = delete;
  CProgramCache& operator=(const CProgramCache&) = delete;

  /// -1 when no program has `id` (nothing changes); else as Use.
  i32 UseById(u32 id);
  /// Gives the program a fresh uniform block; 0 when it already was
  /// current, else makes it current and returns 1.
  i32 Use(CMETALProgram& program);
  CMETALProgram* GetCurrent() const { return m_pCurrent; }
  /// No program is current (a new encoder, a reset).
  void ClearCurrent() { m_pCurrent = nullptr; }

  IMetalLibrary* GetLibrary() { return m_pLibrary; }
  /// Where refused pipelines are written (not owned); null writes them to
  /// the platform's log.
  void SetLog(ILog* log) { m_pLog = log; }
  u32 GetProgramCount() const { return m_Programs.GetCount(); }
  /// Every program built, in build order.
  const TArray<CMETALProgram*>& GetPrograms() const { return m_Programs; }
  /// The id the next program built without one gets.
  u32 GetNextId() const { return m_uNextId; }

 private:
  friend class CMETALProgram;
  /// Lists the program and enters it under its id; false (nothing kept)
  /// when it cannot even be listed.
  bool Keep(CMETALProgram* program);
  void Report(const SMetalError& error);

  IMetalDevice* m_pMetal;
  IMetalLibrary* m_pLibrary;
  ILog* m_pLog = nullptr;
  CRenderMETAL* m_pDevice;
  u32 m_uNextId = 1;
  ProgramMap m_Map;
  TArray<CMETALProgram*> m_Programs;
  CMETALProgram* m_pCurrent = nullptr;
};

}  // namespace vost
