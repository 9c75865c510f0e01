/*
 * Wraps each OpenGL ES entry point in a static function that counts the call and passes it to the
 * table that was current at construction. Calls that set tracked state first go through Set or
 * SetUniform, which compare the new value's bytes with those last stored under the same key; the
 * other entry points are only counted. The wrappers are plain function pointers without an object,
 * so the counters, the state copy and the onward table live in function-local statics shared by
 * the whole class. A measurement constructs the check, runs the work once, calls Reset, runs it
 * again and reads the counters.
 */
#pragma once

// A GL entry-point table that counts every call and finds the redundant
// ones: it keeps its own copy of the state the calls set (capabilities,
// blending, depth, culling, colour mask, the active unit and each unit's
// texture, program, buffers, vertex attributes, scissor, viewport, clear
// colour and every uniform of every program) and counts a call that sets
// what is already set. A state it has not seen set yet counts as changed, so
// run the work once before counting. Uploads the renderer makes on every draw
// by design (the uniforms named to the constructor) are counted apart, not
// as redundant. Installed over the current table for its life; the calls go
// on to the table that was installed before.

#include "gles/GLFunctions.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vost::bench {

// Keep one instance alive at a time. A second would clear the shared State() and point Next() at
// the first one's table, whose wrappers forward through that same Next() and so would call
// themselves.
class CGLRedundancyCheck {
 public:
  explicit CGLRedundancyCheck(std::vector<std::string> everyDrawUniforms) {
    State() = SState{};
    State().m_EveryDraw = std::move(everyDrawUniforms);
    // Taken before InstallGLFunctions below: once m_Table is the current table, GL() would lead
    // the wrappers back to themselves.
    Next() = &GL();
    m_Table = GL();
// Every entry point first gets the counting forwarder. Watch then replaces those that set tracked
// state, so it must run after this expansion or its wrappers would be overwritten.
#define VOST_GL_COUNT_ONLY(name, type) m_Table.name = &TForward<type, &SGLFunctions::name>::Call;
    VOST_GL_ENTRY_POINTS(VOST_GL_COUNT_ONLY)
#undef VOST_GL_COUNT_ONLY
    Watch();
    m_pPrevious = InstallGLFunctions(&m_Table);
  }
  ~CGLRedundancyCheck() { InstallGLFunctions(m_pPrevious); }
  // The installed table is the member m_Table, so the object must stay at its address until the
  // destructor puts the previous table back.
  CGLRedundancyCheck(const CGLRedundancyCheck&) = delete;
  CGLRedundancyCheck& operator=(const CGLRedundancyCheck&) = delete;

  /// Starts counting again; the state copy stays.
  void Reset() {
    // m_Values, the current program, unit and buffer, and the every-draw locations are kept, so
    // the next run is compared with what the previous one left set.
    State().m_uCalls = 0;
    State().m_uRedundant = 0;
    State().m_uEveryDraw = 0;
    State().m_Redundant.clear();
  }
  // Includes the redundant calls and the every-draw uploads; the two counters below are subsets of
  // it.
  size_t GetCalls() const { return State().m_uCalls; }
  size_t GetRedundant() const { return State().m_uRedundant; }
  size_t GetEveryDrawUploads() const { return State().m_uEveryDraw; }
  /// The redundant calls by entry point, "glEnable(0xb71)" and the like.
  const std::map<std::string, size_t>& GetRedundantByCall() const { return State().m_Redundant; }

 private:
  using Key = std::tuple<unsigned, unsigned, unsigned>;

  struct SState {
    std::vector<std::string> m_EveryDraw;
    size_t m_uCalls = 0;
    size_t m_uRedundant = 0;
    size_t m_uEveryDraw = 0;
    std::map<std::string, size_t> m_Redundant;
    /// Every setting by what it sets: (kind, first key, second key) to the
    /// bytes of its value.
    std::map<Key, std::vector<unsigned char>> m_Values;
    unsigned m_uProgram = 0;
    // Holds the enum passed to glActiveTexture, not an index: unit 0 is GL_TEXTURE0, 0x84C0. It is
    // 0 until the first such call is seen, and texture binds made before then are stored under
    // that 0.
    unsigned m_uActiveUnit = 0;
    // Only the GL_ARRAY_BUFFER binding, which glVertexAttribPointer captures along with its
    // arguments.
    unsigned m_uArrayBuffer = 0;
    /// Per program, the locations of the uniforms uploaded on every draw.
    std::map<unsigned, std::set<int>> m_EveryDrawLocations;
  };

  // First part of a Key. It keeps settings with equal numbers apart: enabling attribute 1 is
  // {kAttribEnabled, 1, 0}, its pointer {kAttribPointer, 1, 0}.
  enum EKind : unsigned {
    kCap,
    kBlend,
    kDepthFunc,
    kDepthMask,
    kCullFace,
    kFrontFace,
    kColorMask,
    kActiveTexture,
    kTexture,
    kProgram,
    kBuffer,
    kAttribEnabled,
    kAttribPointer,
    kScissor,
    kViewport,
    kClearColor,
    kUniform,
    kFramebuffer,
    kStencilFunc,
    kStencilOp,
    kPixelStore,
  };

  static SState& State() {
    static SState state;
    return state;
  }
  static const SGLFunctions*& Next() {
    static const SGLFunctions* next = nullptr;
    return next;
  }

  // The specialisation below splits an entry point's pointer type into result and arguments, so
  // Call has exactly the signature the table's slot needs. The member pointer is a template
  // argument, which gives each entry point its own Call without any stored data.
  template <typename Fn, auto kMember>
  struct TForward;
  template <typename R, typename... A, auto kMember>
  struct TForward<R (*)(A...), kMember> {
    static R Call(A... args) {
      ++State().m_uCalls;
      // The result is handed back, as entry points such as glGetError and glCreateShader need.
      return (Next()->*kMember)(args...);
    }
  };

  /// Notes the value set under `key`; counts the call when it changes nothing.
  template <typename... V>
  static void Set(const char* call, Key key, V... values) {
    // The values are appended one by one, so no padding between them enters the comparison. It is
    // bitwise: 0.0f and -0.0f count as different.
    std::vector<unsigned char> bytes;
    (Append(bytes, values), ...);
    // emplace leaves an existing entry alone, so `at` still holds the old value for the
    // comparison. A key seen for the first time is inserted and never counted as redundant.
    auto [at, inserted] = State().m_Values.emplace(key, bytes);
    if (!inserted && at->second == bytes) {
      ++State().m_uRedundant;
      char name[96];
      // Both keys are printed even when unused: enabling GL_DEPTH_TEST twice gives
      // "glEnable(0xb71, 0)". For glBindTexture the second number is the active unit's enum in
      // decimal, 33984 for GL_TEXTURE0.
      std::snprintf(name, sizeof name, "%s(0x%x, %u)", call, std::get<1>(key), std::get<2>(key));
      ++State().m_Redundant[name];
    }
    at->second = std::move(bytes);
  }
  template <typename V>
  static void Append(std::vector<unsigned char>& bytes, const V& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
  }

  /// A uniform of the current program: an every-draw upload, or a setting.
  static void SetUniform(const char* call, int location, const void* data, size_t size) {
    // GL ignores uploads to location -1, so they are neither a setting nor an every-draw upload.
    // The wrapper still counts the call.
    if (location < 0) return;
    SState& s = State();
    // The locations are looked up once per program, at its first upload seen here, and kept for
    // the life of the check.
    auto found = s.m_EveryDrawLocations.find(s.m_uProgram);
    if (found == s.m_EveryDrawLocations.end()) {
      std::set<int> locations;
      for (const std::string& name : s.m_EveryDraw) {
        // A name the program lacks yields -1, which can do no harm in the set because negative
        // locations have returned above.
        locations.insert(GetLinkedGLFunctions().glGetUniformLocation(s.m_uProgram, name.c_str()));
      }
      found = s.m_EveryDrawLocations.emplace(s.m_uProgram, locations).first;
    }
    if (found->second.count(location)) {
      ++s.m_uEveryDraw;
      return;
    }
    std::vector<unsigned char> bytes(static_cast<const unsigned char*>(data),
                                     static_cast<const unsigned char*>(data) + size);
    // Uniform values belong to their program, so the program is part of the key: after switching
    // to another program and back, the old values are still the ones compared with. An array
    // upload is stored under its first location only.
    auto [at, inserted] = s.m_Values.emplace(Key{kUniform, s.m_uProgram, unsigned(location)}, bytes);
    if (!inserted && at->second == bytes) {
      ++s.m_uRedundant;
      ++s.m_Redundant[std::string(call) + " of a uniform"];
    }
    at->second = std::move(bytes);
  }

  // Each wrapper here notes the value and then calls Count, which replaces the forwarder's
  // counting, so a call is still counted once. The lambdas capture nothing, as they must to
  // convert to function pointers.
  void Watch() {
    m_Table.glEnable = [](GLenum cap) {
      Set("glEnable", {kCap, cap, 0}, GLboolean(1));
      Count(&SGLFunctions::glEnable, cap);
    };
    m_Table.glDisable = [](GLenum cap) {
      // Shares its key with glEnable and differs only in the value, so a disable after an enable
      // is a change and a second disable is redundant.
      Set("glDisable", {kCap, cap, 0}, GLboolean(0));
      Count(&SGLFunctions::glDisable, cap);
    };
    m_Table.glBlendFunc = [](GLenum s, GLenum d) {
      Set("glBlendFunc", {kBlend, 0, 0}, s, d);
      Count(&SGLFunctions::glBlendFunc, s, d);
    };
    m_Table.glDepthFunc = [](GLenum f) {
      Set("glDepthFunc", {kDepthFunc, 0, 0}, f);
      Count(&SGLFunctions::glDepthFunc, f);
    };
    m_Table.glDepthMask = [](GLboolean m) {
      Set("glDepthMask", {kDepthMask, 0, 0}, m);
      Count(&SGLFunctions::glDepthMask, m);
    };
    m_Table.glCullFace = [](GLenum m) {
      Set("glCullFace", {kCullFace, 0, 0}, m);
      Count(&SGLFunctions::glCullFace, m);
    };
    m_Table.glFrontFace = [](GLenum m) {
      Set("glFrontFace", {kFrontFace, 0, 0}, m);
      Count(&SGLFunctions::glFrontFace, m);
    };
    m_Table.glColorMask = [](GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
      Set("glColorMask", {kColorMask, 0, 0}, r, g, b, a);
      Count(&SGLFunctions::glColorMask, r, g, b, a);
    };
    m_Table.glActiveTexture = [](GLenum unit) {
      Set("glActiveTexture", {kActiveTexture, 0, 0}, unit);
      // Later texture binds use this as part of their key, since each unit has its own binding per
      // target.
      State().m_uActiveUnit = unit;
      Count(&SGLFunctions::glActiveTexture, unit);
    };
    m_Table.glBindTexture = [](GLenum target, GLuint texture) {
      Set("glBindTexture", {kTexture, target, State().m_uActiveUnit}, texture);
      Count(&SGLFunctions::glBindTexture, target, texture);
    };
    m_Table.glUseProgram = [](GLuint program) {
      Set("glUseProgram", {kProgram, 0, 0}, program);
      State().m_uProgram = program;
      Count(&SGLFunctions::glUseProgram, program);
    };
    m_Table.glBindBuffer = [](GLenum target, GLuint buffer) {
      Set("glBindBuffer", {kBuffer, target, 0}, buffer);
      if (target == GL_ARRAY_BUFFER) State().m_uArrayBuffer = buffer;
      Count(&SGLFunctions::glBindBuffer, target, buffer);
    };
    m_Table.glEnableVertexAttribArray = [](GLuint index) {
      Set("glEnableVertexAttribArray", {kAttribEnabled, index, 0}, GLboolean(1));
      Count(&SGLFunctions::glEnableVertexAttribArray, index);
    };
    m_Table.glDisableVertexAttribArray = [](GLuint index) {
      Set("glDisableVertexAttribArray", {kAttribEnabled, index, 0}, GLboolean(0));
      Count(&SGLFunctions::glDisableVertexAttribArray, index);
    };
    m_Table.glVertexAttribPointer = [](GLuint index, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
                                       const void* pointer) {
      // GL ties the attribute to the array buffer bound at this moment, so that buffer is part of
      // the value: the same layout and offset after binding another buffer is a change. The
      // pointer is compared as an address; what it points to is not read.
      Set("glVertexAttribPointer", {kAttribPointer, index, 0}, State().m_uArrayBuffer, size, type, normalised, stride,
          pointer);
      Count(&SGLFunctions::glVertexAttribPointer, index, size, type, normalised, stride, pointer);
    };
    m_Table.glScissor = [](GLint x, GLint y, GLsizei w, GLsizei h) {
      Set("glScissor", {kScissor, 0, 0}, x, y, w, h);
      Count(&SGLFunctions::glScissor, x, y, w, h);
    };
    m_Table.glViewport = [](GLint x, GLint y, GLsizei w, GLsizei h) {
      Set("glViewport", {kViewport, 0, 0}, x, y, w, h);
      Count(&SGLFunctions::glViewport, x, y, w, h);
    };
    m_Table.glClearColor = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
      Set("glClearColor", {kClearColor, 0, 0}, r, g, b, a);
      Count(&SGLFunctions::glClearColor, r, g, b, a);
    };
    m_Table.glBindFramebuffer = [](GLenum target, GLuint framebuffer) {
      Set("glBindFramebuffer", {kFramebuffer, target, 0}, framebuffer);
      Count(&SGLFunctions::glBindFramebuffer, target, framebuffer);
    };
    m_Table.glStencilFunc = [](GLenum f, GLint r, GLuint m) {
      Set("glStencilFunc", {kStencilFunc, 0, 0}, f, r, m);
      Count(&SGLFunctions::glStencilFunc, f, r, m);
    };
    m_Table.glStencilOp = [](GLenum a, GLenum b, GLenum c) {
      Set("glStencilOp", {kStencilOp, 0, 0}, a, b, c);
      Count(&SGLFunctions::glStencilOp, a, b, c);
    };
    m_Table.glPixelStorei = [](GLenum name, GLint value) {
      // Keyed by parameter name, so pack and unpack alignment are tracked apart.
      Set("glPixelStorei", {kPixelStore, name, 0}, value);
      Count(&SGLFunctions::glPixelStorei, name, value);
    };
    m_Table.glUniform1i = [](GLint l, GLint v) {
      SetUniform("glUniform1i", l, &v, sizeof v);
      Count(&SGLFunctions::glUniform1i, l, v);
    };
    m_Table.glUniform1f = [](GLint l, GLfloat v) {
      SetUniform("glUniform1f", l, &v, sizeof v);
      Count(&SGLFunctions::glUniform1f, l, v);
    };
    m_Table.glUniform1fv = [](GLint l, GLsizei n, const GLfloat* v) {
      // The size follows the element count, with a negative count taken as 0 so that the
      // conversion to size_t cannot wrap. A different count gives a different length and therefore
      // a change.
      SetUniform("glUniform1fv", l, v, sizeof(GLfloat) * size_t(n > 0 ? n : 0));
      Count(&SGLFunctions::glUniform1fv, l, n, v);
    };
    m_Table.glUniform2f = [](GLint l, GLfloat x, GLfloat y) {
      const GLfloat v[2] = {x, y};
      SetUniform("glUniform2f", l, v, sizeof v);
      Count(&SGLFunctions::glUniform2f, l, x, y);
    };
    m_Table.glUniform3f = [](GLint l, GLfloat x, GLfloat y, GLfloat z) {
      const GLfloat v[3] = {x, y, z};
      SetUniform("glUniform3f", l, v, sizeof v);
      Count(&SGLFunctions::glUniform3f, l, x, y, z);
    };
    m_Table.glUniform4f = [](GLint l, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
      // Packed as glUniform4fv passes its data, so either call repeating the other's four values
      // at the same location is found redundant.
      const GLfloat v[4] = {x, y, z, w};
      SetUniform("glUniform4f", l, v, sizeof v);
      Count(&SGLFunctions::glUniform4f, l, x, y, z, w);
    };
    m_Table.glUniform4fv = [](GLint l, GLsizei n, const GLfloat* v) {
      // Four floats per element: n = 2 compares 4 * 4 * 2 = 32 bytes.
      SetUniform("glUniform4fv", l, v, 4 * sizeof(GLfloat) * size_t(n > 0 ? n : 0));
      Count(&SGLFunctions::glUniform4fv, l, n, v);
    };
    m_Table.glUniformMatrix4fv = [](GLint l, GLsizei n, GLboolean t, const GLfloat* m) {
      // The transpose flag is not compared; OpenGL ES 2.0 accepts only GL_FALSE for it.
      SetUniform("glUniformMatrix4fv", l, m, 16 * sizeof(GLfloat) * size_t(n > 0 ? n : 0));
      Count(&SGLFunctions::glUniformMatrix4fv, l, n, t, m);
    };
  }

  /// Counts the call and hands it on.
  template <typename Member, typename... A>
  static void Count(Member member, A... args) {
    // Returns nothing, which suits the entry points in Watch, all of them void.
    ++State().m_uCalls;
    (Next()->*member)(args...);
  }

  // Must outlive its installation, as InstallGLFunctions receives its address.
  SGLFunctions m_Table;
  const SGLFunctions* m_pPrevious;
};

}  // namespace vost::bench
