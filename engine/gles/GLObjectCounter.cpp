/*
 * Puts a tally in front of the GL functions that make objects, delete them or upload data. The
 * constructor clears the process-wide state, notes the current table as the one to forward to, and
 * installs a copy whose patched entries point at the free functions here. Each of those updates
 * the tally and calls the noted table through Next(); entries that are not patched keep the
 * earlier functions. The getters read the same state, and the destructor reinstalls the previous
 * table.
 */
#include "gles/GLObjectCounter.h"

#include <unordered_set>

namespace vost {

namespace {

// kKindCount sizes the array of sets, so a new kind goes before it.
enum EKind : u32 { kBuffer, kTexture, kFramebuffer, kRenderbuffer, kProgram, kShader, kKindCount };

// The table's functions are plain pointers with no object to reach, so the
// counter's state is the process's, like the table.
struct SState {
  // Null until a counter is constructed; Next() dereferences it, so the wrappers may run only
  // after that.
  const SGLFunctions* m_pNext = nullptr;
  // One set per kind, because buffer 1 and texture 1 can be alive together.
  std::unordered_set<u32> m_aAlive[kKindCount];
  u64 m_uCreated = 0;
  u64 m_uBufferBytes = 0;
  u64 m_uTextureBytes = 0;
};

// The local static is built on first use, so no order of static initialisation matters.
SState& State() {
  static SState state;
  return state;
}

const SGLFunctions& Next() { return *State().m_pNext; }

// Runs after the forwarded call, since GL fills in the names only then. A 0 is what
// glCreateProgram and glCreateShader return on failure, so {5, 0, 7} adds two objects.
void Made(EKind kind, i32 count, const GLuint* names) {
  for (i32 i = 0; i < count; ++i) {
    if (names[i] == 0) continue;
    State().m_aAlive[kind].insert(names[i]);
    ++State().m_uCreated;
  }
}

// Erasing a name that is not in the set does nothing, so 0, a repeated delete and objects older
// than the counter leave the tally as it was.
void Gone(EKind kind, i32 count, const GLuint* names) {
  for (i32 i = 0; i < count; ++i) State().m_aAlive[kind].erase(names[i]);
}

// The casts come before the product so that it is taken in 64 bits. 256 by 128 gives 131072; a
// zero or negative side gives 0.
u64 PixelBytes(i32 width, i32 height) { return width > 0 && height > 0 ? u64(width) * u64(height) * 4u : 0u; }

void GL_APIENTRY GenBuffers(GLsizei n, GLuint* names) {
  Next().glGenBuffers(n, names);
  Made(kBuffer, n, names);
}
void GL_APIENTRY DeleteBuffers(GLsizei n, const GLuint* names) {
  Gone(kBuffer, n, names);
  Next().glDeleteBuffers(n, names);
}
void GL_APIENTRY GenTextures(GLsizei n, GLuint* names) {
  Next().glGenTextures(n, names);
  Made(kTexture, n, names);
}
void GL_APIENTRY DeleteTextures(GLsizei n, const GLuint* names) {
  Gone(kTexture, n, names);
  Next().glDeleteTextures(n, names);
}
void GL_APIENTRY GenFramebuffers(GLsizei n, GLuint* names) {
  Next().glGenFramebuffers(n, names);
  Made(kFramebuffer, n, names);
}
void GL_APIENTRY DeleteFramebuffers(GLsizei n, const GLuint* names) {
  Gone(kFramebuffer, n, names);
  Next().glDeleteFramebuffers(n, names);
}
void GL_APIENTRY GenRenderbuffers(GLsizei n, GLuint* names) {
  Next().glGenRenderbuffers(n, names);
  Made(kRenderbuffer, n, names);
}
void GL_APIENTRY DeleteRenderbuffers(GLsizei n, const GLuint* names) {
  Gone(kRenderbuffer, n, names);
  Next().glDeleteRenderbuffers(n, names);
}
GLuint GL_APIENTRY CreateProgram() {
  const GLuint name = Next().glCreateProgram();
  Made(kProgram, 1, &name);
  return name;
}
void GL_APIENTRY DeleteProgram(GLuint name) {
  Gone(kProgram, 1, &name);
  Next().glDeleteProgram(name);
}
GLuint GL_APIENTRY CreateShader(GLenum type) {
  const GLuint name = Next().glCreateShader(type);
  Made(kShader, 1, &name);
  return name;
}
// GL keeps a deleted shader while it is attached to a program; the tally drops it at this call all
// the same.
void GL_APIENTRY DeleteShader(GLuint name) {
  Gone(kShader, 1, &name);
  Next().glDeleteShader(name);
}
void GL_APIENTRY BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  // Sums what calls hand over, not what is stored: specifying a 1000-byte buffer twice adds 2000,
  // and deleting it takes nothing off. A negative size adds 0, as the cast would make it huge.
  State().m_uBufferBytes += size > 0 ? u64(size) : 0u;
  Next().glBufferData(target, size, data, usage);
}
void GL_APIENTRY BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  State().m_uBufferBytes += size > 0 ? u64(size) : 0u;
  Next().glBufferSubData(target, offset, size, data);
}
void GL_APIENTRY TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                            GLint border, GLenum format, GLenum type, const void* pixels) {
  // Each mip level is a call of its own: a 4 by 4 level adds 64 bytes, the 2 by 2 one after it 16.
  State().m_uTextureBytes += PixelBytes(width, height);
  Next().glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}
void GL_APIENTRY CompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height,
                                      GLint border, GLsizei size, const void* data) {
  State().m_uTextureBytes += size > 0 ? u64(size) : 0u;
  Next().glCompressedTexImage2D(target, level, format, width, height, border, size, data);
}
void GL_APIENTRY CopyTexImage2D(GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei width,
                                GLsizei height, GLint border) {
  State().m_uTextureBytes += PixelBytes(width, height);
  Next().glCopyTexImage2D(target, level, format, x, y, width, height, border);
}

}  // namespace

CGLObjectCounter::CGLObjectCounter() {
  // Clears m_pNext as well, so it has to come before the assignment below.
  State() = SState{};
  // Taken before this table is installed, so that the wrappers forward to the earlier functions
  // and not to themselves.
  State().m_pNext = &GL();
  m_Table = GL();
  m_Table.glGenBuffers = &GenBuffers;
  m_Table.glDeleteBuffers = &DeleteBuffers;
  m_Table.glGenTextures = &GenTextures;
  m_Table.glDeleteTextures = &DeleteTextures;
  m_Table.glGenFramebuffers = &GenFramebuffers;
  m_Table.glDeleteFramebuffers = &DeleteFramebuffers;
  m_Table.glGenRenderbuffers = &GenRenderbuffers;
  m_Table.glDeleteRenderbuffers = &DeleteRenderbuffers;
  m_Table.glCreateProgram = &CreateProgram;
  m_Table.glDeleteProgram = &DeleteProgram;
  m_Table.glCreateShader = &CreateShader;
  m_Table.glDeleteShader = &DeleteShader;
  m_Table.glBufferData = &BufferData;
  m_Table.glBufferSubData = &BufferSubData;
  m_Table.glTexImage2D = &TexImage2D;
  m_Table.glCompressedTexImage2D = &CompressedTexImage2D;
  m_Table.glCopyTexImage2D = &CopyTexImage2D;
  m_pPrevious = InstallGLFunctions(&m_Table);
}

// The tally stays as it is; the next constructor clears it.
CGLObjectCounter::~CGLObjectCounter() { InstallGLFunctions(m_pPrevious); }

CGLObjectCounter::SCounts CGLObjectCounter::GetAlive() const {
  const auto count = [](EKind kind) { return u32(State().m_aAlive[kind].size()); };
  SCounts counts;
  counts.m_uBuffers = count(kBuffer);
  counts.m_uTextures = count(kTexture);
  counts.m_uFramebuffers = count(kFramebuffer);
  counts.m_uRenderbuffers = count(kRenderbuffer);
  counts.m_uPrograms = count(kProgram);
  counts.m_uShaders = count(kShader);
  return counts;
}

u64 CGLObjectCounter::GetCreated() const { return State().m_uCreated; }

u64 CGLObjectCounter::GetBufferBytes() const { return State().m_uBufferBytes; }

u64 CGLObjectCounter::GetTextureBytes() const { return State().m_uTextureBytes; }

}  // namespace vost
