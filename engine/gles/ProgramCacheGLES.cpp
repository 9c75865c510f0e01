/*
 * Builds GL programs from pairs of source files and tracks which one is current. Load looks an id
 * up in the map, then passes both file names through FindSource and ReadSource, compiles each
 * text, links the pair and records the program in the list, which owns it, and under a non-zero id
 * also in the map. UseById and Use compare with m_pCurrent before they touch GL, so a glUseProgram
 * issued elsewhere would leave that pointer wrong. Compile and Load share one info log buffer,
 * which Report appends to its message.
 */
#include "gles/ProgramCacheGLES.h"

#include "files/FileSystem.h"
#include "foundation/ChunkReader.h"
#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "gles/GLES.h"
#include "platform/Platform.h"

#include <cstdio>
#include <new>

namespace vost {

namespace {

// The info log of the last failed compile or link.
char s_acInfoLog[CProgramCacheGLES::kInfoLogSize];

// The folders are tried in this order, so a file in the first hides one of the same name in the
// second.
constexpr const char* kShaderFolders[] = {"shaders/", "shaders/vost/"};

}  // namespace

// --- Programs -----------------------------------------------------------------

CProgramGLES::~CProgramGLES() {
  if (m_uProgram == 0) return;
  u32 shaders[8];
  i32 count = 0;
  GLES::GetAttachedShaders(m_uProgram, 8, &count, shaders);
  // The shaders have stayed attached since Load, so this call just marks them; GL frees them when
  // the program that holds them goes in the next step.
  for (i32 i = 0; i < count && i < 8; ++i) GLES::DeleteShader(shaders[i]);
  GLES::DeleteProgram(m_uProgram);
  m_uProgram = 0;
}

// --- The cache ----------------------------------------------------------------

CProgramCacheGLES::CProgramCacheGLES(IFileSystem* files) : m_pFiles(files) {}

CProgramCacheGLES::~CProgramCacheGLES() {
  // GL defers the deletion of a program that is still current, so none may be current when the
  // list is deleted below.
  GLES::UseProgram(0);
  m_pCurrent = nullptr;
  // The map holds copies of pointers the list owns; it is emptied without deleting, and each
  // program is then deleted once through the list.
  m_Map.Clear();
  for (CProgramGLES* program : m_Programs) delete program;
  m_Programs.Clear();
}

const char* CProgramCacheGLES::GetLastInfoLog() { return s_acInfoLog; }

void CProgramCacheGLES::Report(const char* format, const char* what, const char* path) {
  char text[kInfoLogSize + 256];
  std::snprintf(text, sizeof text, format, what, path, s_acInfoLog);
  if (m_pLog) {
    m_pLog->Log("%s", text);
  } else if (CPlatform* platform = CPlatform::Get()) {
    platform->Log(text);
  }
}

u32 CProgramCacheGLES::Compile(u32 type, const String& source, const String& path, bool reportErrors) {
  const u32 shader = GLES::CreateShader(type);
  if (shader == 0) return 0;
  const char* text = source.GetCStr();
  const i32 length = source.GetLength();
  GLES::ShaderSource(shader, 1, &text, &length);
  GLES::CompileShader(shader);
  i32 compiled = 0;
  GLES::GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled) return shader;
  // Emptied first, so that if GL writes nothing the text of an earlier failure is not taken for
  // this one.
  s_acInfoLog[0] = 0;
  GLES::GetShaderInfoLog(shader, kInfoLogSize, nullptr, s_acInfoLog);
  if (reportErrors) {
    Report("%s shader %s does not compile:\n%s", type == GL_VERTEX_SHADER ? "Vertex" : "Fragment", path.GetCStr());
  }
  GLES::DeleteShader(shader);
  return 0;
}

CProgramGLES* CProgramCacheGLES::Load(u32 id, const char* vertexFile, const char* fragmentFile, bool reportErrors) {
  if (id != 0) {
    if (CProgramGLES* held = m_Map.Find(id, nullptr)) return held;
  }
  // FindSource replaces each name with the path it found, which is what the failure messages then
  // show.
  String vertexPath(vertexFile), fragmentPath(fragmentFile), vertexSource, fragmentSource;
  if (!FindSource(vertexPath, vertexSource) || !FindSource(fragmentPath, fragmentSource)) return nullptr;

  const u32 vertexShader = Compile(GL_VERTEX_SHADER, vertexSource, vertexPath, reportErrors);
  if (vertexShader == 0) return nullptr;
  const u32 fragmentShader = Compile(GL_FRAGMENT_SHADER, fragmentSource, fragmentPath, reportErrors);
  if (fragmentShader == 0) {
    // Nothing is attached yet, so no program would take the vertex shader with it.
    GLES::DeleteShader(vertexShader);
    return nullptr;
  }

  const u32 name = GLES::CreateProgram();
  CProgramGLES* program = nullptr;
  if (name != 0) {
    GLES::AttachShader(name, vertexShader);
    GLES::AttachShader(name, fragmentShader);
    GLES::LinkProgram(name);
    i32 linked = 0;
    GLES::GetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
      s_acInfoLog[0] = 0;
      GLES::GetProgramInfoLog(name, kInfoLogSize, nullptr, s_acInfoLog);
      if (reportErrors) Report("Program of %s and %s does not link:\n%s", vertexPath.GetCStr(), fragmentPath.GetCStr());
    } else {
      program = new (std::nothrow) CProgramGLES(name, id);
    }
  }
  if (!program) {
    // Attached shaders go with their program; both are deleted here.
    GLES::DeleteShader(vertexShader);
    GLES::DeleteShader(fragmentShader);
    if (name != 0) GLES::DeleteProgram(name);
    return nullptr;
  }
  if (!m_Programs.Append(program)) {
    // The destructor also deletes the attached shaders and the GL program, so nothing more is to
    // be freed here.
    delete program;
    return nullptr;
  }
  // When the map cannot grow the program is still kept and returned; it is
  // then found only through this pointer, and a later Load builds it again.
  if (id != 0) m_Map.Insert(id, program);
  return program;
}

i32 CProgramCacheGLES::UseById(u32 id) {
  if (m_pCurrent && m_pCurrent->m_uId == id) return 0;
  CProgramGLES* program = m_Map.Find(id, nullptr);
  if (!program) return -1;
  m_pCurrent = program;
  GLES::UseProgram(program->m_uProgram);
  return 1;
}

i32 CProgramCacheGLES::Use(CProgramGLES* program) {
  if (program == m_pCurrent) return 0;
  m_pCurrent = program;
  GLES::UseProgram(program ? program->m_uProgram : 0);
  return program ? 1 : -1;
}

i32 CProgramCacheGLES::GetUniformLocation(const CProgramGLES* program, const char* name) const {
  return program ? GLES::GetUniformLocation(program->m_uProgram, name) : -1;
}

i32 CProgramCacheGLES::GetAttribLocation(const CProgramGLES* program, const char* name) const {
  return program ? GLES::GetAttribLocation(program->m_uProgram, name) : -1;
}

void CProgramCacheGLES::ReleaseNamedPrograms() {
  u32 i = 0;
  while (i < m_Programs.GetCount()) {
    CProgramGLES* program = m_Programs[i];
    if (program->m_uId == 0) {
      ++i;
      continue;
    }
    while (m_Map.Remove(program->m_uId, program)) {
    }
    delete program;
    // The index stays put, because removal brings another element, or the end of the list, to this
    // position.
    m_Programs.RemoveAt(i);
  }
  // Cleared even if an anonymous program was current, so the next Use of it calls glUseProgram
  // again.
  m_pCurrent = nullptr;
}

// --- Sources ------------------------------------------------------------------

bool CProgramCacheGLES::FindSource(String& name, String& text) {
  for (const char* folder : kShaderFolders) {
    String path(folder);
    path.Append(name);
    if (ReadSource(path.GetCStr(), text)) {
      name = path;
      return true;
    }
  }
  return false;
}

bool CProgramCacheGLES::ReadSource(const char* path, String& text) {
  IFileSystem* files = m_pFiles;
  if (!files && CPlatform::Get()) files = CPlatform::Get()->GetFileDevice();
  if (!files) return false;
  TSmartPtr<IFile> file = files->Open(path, false);
  if (!file) return false;
  const u32 size = file->GetSize();
  if (size == 0 || size + 1 > kSourceSizeLimit) return false;
  char* buffer = static_cast<char*>(Alloc(size));
  if (!buffer) return false;
  CChunkReader reader;
  reader.Begin(file->GetStream(), true);
  const bool read = reader.Read(buffer, size);
  reader.End();
  // The buffer has no terminator, so the length is passed along.
  if (read) text.Assign(buffer, static_cast<i32>(size));
  Free(buffer);
  return read;
}

}  // namespace vost
