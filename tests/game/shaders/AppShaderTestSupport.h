#pragma once

// The game's shaders on Mesa, headless: one fixture whose suite shares a
// platform over a scratch data folder holding the shader archive's sources,
// the 32x16 surface, the game's OpenGL ES shader manager installed and an
// OpenGL ES device with the game's programs built, so the programs compile
// once per suite. Also records and draws to feed the shaders, and a GL table
// that records uniform uploads by program and name.

#include "../../gles/RenderGLESSupport.h"
#include "foundation/FourCC.h"
#include "foundation/MathConstants.h"
#include "gles/ProgramBinderGLES.h"
#include "gles/ShaderGLES.h"
#include "gles/TextureGLES.h"
#include "platform/ProjectInfo.h"
#include "render/Image.h"
#include "render/PixelFormat.h"
#include "render/RenderCall.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/AppShaderManager.h"
#include "shaders/WorldRenderEnv.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vost::test {

/// A tag or program id as its four characters (reading order).
inline std::string TagName(u32 id) {
  return {char(id & 0xFF), char((id >> 8) & 0xFF), char((id >> 16) & 0xFF), char(id >> 24)};
}

// --- Recorded uniform uploads ---------------------------------------------------------------

/// Installed over whatever table is in place for its life: records every
/// uniform upload with the program that was current, and passes it on.
class CUniformRecorder {
 public:
  struct SCall {
    u32 m_uProgram;
    i32 m_iLocation;
    i32 m_iCount;  // vectors or matrices; 1 for the single forms
    std::vector<float> m_afValues;
    std::vector<i32> m_aiValues;
  };

  CUniformRecorder() {
    s_pNext = &GL();
    m_Table = GL();
    i32 current = 0;
    s_pNext->glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    s_uCurrent = u32(current);
    m_Table.glUseProgram = [](GLuint program) {
      s_uCurrent = program;
      s_pNext->glUseProgram(program);
    };
    m_Table.glUniform1i = [](GLint l, GLint v) {
      Add(l, 1, {}, {v});
      s_pNext->glUniform1i(l, v);
    };
    m_Table.glUniform1f = [](GLint l, GLfloat v) {
      Add(l, 1, {v}, {});
      s_pNext->glUniform1f(l, v);
    };
    m_Table.glUniform2f = [](GLint l, GLfloat x, GLfloat y) {
      Add(l, 1, {x, y}, {});
      s_pNext->glUniform2f(l, x, y);
    };
    m_Table.glUniform3f = [](GLint l, GLfloat x, GLfloat y, GLfloat z) {
      Add(l, 1, {x, y, z}, {});
      s_pNext->glUniform3f(l, x, y, z);
    };
    m_Table.glUniform4f = [](GLint l, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
      Add(l, 1, {x, y, z, w}, {});
      s_pNext->glUniform4f(l, x, y, z, w);
    };
    m_Table.glUniform4fv = [](GLint l, GLsizei n, const GLfloat* v) {
      Add(l, n, std::vector<float>(v, v + size_t(n > 0 ? n : 0) * 4), {});
      s_pNext->glUniform4fv(l, n, v);
    };
    m_Table.glUniformMatrix4fv = [](GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
      Add(l, n, std::vector<float>(v, v + size_t(n) * 16), {});
      s_pNext->glUniformMatrix4fv(l, n, t, v);
    };
    Calls().clear();
    m_pPrevious = InstallGLFunctions(&m_Table);
  }
  ~CUniformRecorder() { InstallGLFunctions(m_pPrevious); }
  CUniformRecorder(const CUniformRecorder&) = delete;
  CUniformRecorder& operator=(const CUniformRecorder&) = delete;

  static std::vector<SCall>& Calls() {
    static std::vector<SCall> calls;
    return calls;
  }
  void Reset() { Calls().clear(); }

  /// The uploads to uniform `name` of GL program `program`.
  static std::vector<SCall> Of(u32 program, const char* name) {
    const i32 location = GetLinkedGLFunctions().glGetUniformLocation(program, name);
    std::vector<SCall> found;
    if (location < 0) return found;
    for (const SCall& call : Calls()) {
      if (call.m_uProgram == program && call.m_iLocation == location) found.push_back(call);
    }
    return found;
  }

 private:
  static void Add(i32 location, i32 count, std::vector<float> floats, std::vector<i32> ints) {
    Calls().push_back({s_uCurrent, location, count, std::move(floats), std::move(ints)});
  }

  static inline const SGLFunctions* s_pNext = nullptr;
  static inline u32 s_uCurrent = 0;
  SGLFunctions m_Table;
  const SGLFunctions* m_pPrevious;
};

// --- The fixture -------------------------------------------------------------------------------

class AppShaderGL : public ::testing::Test {
 protected:
  static constexpr u32 kWidth = 32;
  static constexpr u32 kHeight = 16;

  static void SetUpTestSuite() {
    s_pWorld = new SWorld();
    s_pWorld->Make();
  }
  static void TearDownTestSuite() {
    delete s_pWorld;
    s_pWorld = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_pWorld && s_pWorld->m_spDevice) << (s_pWorld ? s_pWorld->m_sFailure : "");
    Log().clear();
    m_spRenderEnv = new CWorldRenderEnv();
    m_spInstance = new CASInstanceEnv();
    m_spInstance->m_wpRenderEnv = m_spRenderEnv.Get();
    Device().SetWorldIdentity();
  }
  void TearDown() override { m_aspTextures.clear(); }

  static CRenderGLES& Device() { return *s_pWorld->m_spDevice; }
  static CAppShaderManagerGLES& Manager() { return *s_pWorld->m_spManager; }
  static CProgramCacheGLES& Cache() { return *Device().GetProgramCache(); }
  static std::vector<std::string>& Log() { return s_pWorld->m_spPlatform->m_Lines; }
  static const std::vector<std::string>& BuildLog() { return s_pWorld->m_BuildLog; }
  static CLinuxGLSurface& Surface() { return s_pWorld->m_Surface; }
  static const std::filesystem::path& DataFolder() { return s_pWorld->m_DataFolder; }

  /// The GL program held under `id`; 0 when the cache holds none.
  static u32 Program(u32 id) {
    CProgramGLES* held = Cache().Load(id, "", "");
    return held ? held->m_uProgram : 0;
  }
  /// The id of the current program; 0 when none is current.
  static u32 CurrentId() { return Cache().GetCurrent() ? Cache().GetCurrent()->m_uId : 0; }
  /// The GL program current now.
  static u32 CurrentGLProgram() {
    i32 program = 0;
    GetLinkedGLFunctions().glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return u32(program);
  }

  /// A record of `stream` drawn by `shader` for the test's instance, with
  /// identity model and viewer matrices.
  CRenderCall Record(CShader& shader, CVertexStream* stream = nullptr) {
    CRenderCall record;
    record.m_pShader = &shader;
    record.m_pVertexStream = stream;
    record.m_pWorld = &kMatrix43Identity;
    record.m_pAuxMatrix1 = &kMatrix43Identity;
    record.m_wpContextObject = m_spInstance.Get();
    return record;
  }

  /// A white texture of `width` x `height` pixels, kept by the test.
  CTexture* WhiteTexture(u32 width, u32 height) {
    TSmartPtr<CImage> image = new CImage(width, height, PixelFormat::RGBA8888, String("white"));
    std::memset(image->GetPixels(), 0xFF, size_t(width) * height * 4);
    m_aspTextures.push_back(m_Textures.CreateTextureFromImage(image.Get(), String("white"), Rect{0, 0, 1, 1}, 0));
    return m_aspTextures.back().Get();
  }
  /// The GL program of the engine's default table entry.
  static u32 EngineDefaultProgram(u32 variant) {
    CProgramBinderGLES* binder = CShaderBackEndGLES::GetDefaultBinder(variant);
    return binder && binder->GetProgram() ? binder->GetProgram()->m_uProgram : 0;
  }
  /// Sends the deferred GL state, so that GL can be asked about it.
  static void Commit() { GLState::Commit(); }
  static i32 GetInteger(u32 name) {
    i32 value = 0;
    GetLinkedGLFunctions().glGetIntegerv(name, &value);
    return value;
  }

  /// Begins a record as the device would (its model matrix made current
  /// first); false when the shader refuses it.
  static bool Begin(CRenderCall& record) {
    Device().SetWorld(record.m_pWorld);
    return record.m_pShader->BeginGL(record);
  }

  TSmartPtr<CWorldRenderEnv> m_spRenderEnv;
  TSmartPtr<CASInstanceEnv> m_spInstance;
  CTextureManager m_Textures{0xA, &CTextureBackEndGLES::Get()};
  std::vector<TSmartPtr<CTexture>> m_aspTextures;

 private:
  struct SWorld {
    void Make() {
      m_DataFolder = m_Scratch.GetPath() / "data";
      std::filesystem::create_directories(m_DataFolder);
      std::filesystem::copy(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/shaders/shaders",
                            m_DataFolder / "shaders", std::filesystem::copy_options::recursive);
      SLinuxSettings settings = SLinuxSettings::FromEnvironment();
      settings.m_sDataFolder = m_DataFolder.c_str();
      settings.m_sUserFolder = (m_Scratch.GetPath() / "user").c_str();
      m_spPlatform = std::make_unique<CLoggingPlatform>(settings);
      m_spPlatform->GetProjectInfo().m_uiGraphicsType = kGraphicsGLES2;
      CLinuxGLContext& shared = CLinuxGLContext::GetShared();
      if (shared.SetCurrentContext() == EGL_NO_CONTEXT) {
        m_sFailure = "No OpenGL ES context: " + std::string(shared.GetFailure());
        return;
      }
      if (!m_Surface.Create(kWidth, kHeight)) {
        m_sFailure = "No complete RGBA8 framebuffer";
        return;
      }
      // Installed before the device starts, so that the device builds the
      // engine programs of the game's kinds through it.
      m_spManager = std::make_unique<CAppShaderManagerGLES>();
      CShaderManager::Set(m_spManager.get());
      m_spDevice = std::make_unique<CRenderGLES>();
      m_spDevice->Init();
      BuildAppShaders();
      m_BuildLog = m_spPlatform->m_Lines;
    }
    ~SWorld() {
      m_spDevice.reset();
      CShaderManager::Set(nullptr);
      m_spManager.reset();
      m_Surface.Destroy();
      m_spPlatform.reset();
    }

    ScratchDir m_Scratch;
    std::filesystem::path m_DataFolder;
    std::unique_ptr<CLoggingPlatform> m_spPlatform;
    CLinuxGLSurface m_Surface;
    std::unique_ptr<CAppShaderManagerGLES> m_spManager;
    std::unique_ptr<CRenderGLES> m_spDevice;
    std::vector<std::string> m_BuildLog;
    std::string m_sFailure;
  };

  static inline SWorld* s_pWorld = nullptr;
};

}  // namespace vost::test
