#pragma once

// CEngineGameApp: the engine's application object, the base of the game's
// application. Exactly one exists per process; the constructor makes it the
// one Get answers, the destructor withdraws it. Everything game-specific is
// reached through virtual operations that are empty here and supplied by the
// game's application (the database first among them).
//
// It holds the engine's services as pointers to classes declared here and
// defined by the libraries above: the resource factory that resource loads
// pass on and the sound manager. They are not owned here (yet): whoever makes
// them sets them and destroys them after clearing them.
//
// Not counted, not copyable; owned by whoever made it (the platform's
// start-up). Main thread only.

namespace vost {

class CDBManager;
class CFactoryContext;
class CSoundManager;

class CEngineGameApp {
 public:
  CEngineGameApp();
  CEngineGameApp(const CEngineGameApp&) = delete;
  CEngineGameApp& operator=(const CEngineGameApp&) = delete;
  virtual ~CEngineGameApp();

  /// The application; null before it is made and after it is gone.
  static CEngineGameApp* Get() { return ms_pInstance; }

  /// The game's database; none in the engine's application.
  virtual CDBManager* GetDBManager() { return nullptr; }

  /// The resource factory; null until one is set.
  CFactoryContext* GetFactoryContext() const { return m_pFactoryContext; }
  void SetFactoryContext(CFactoryContext* context) { m_pFactoryContext = context; }
  /// The sound manager; null until one is set.
  CSoundManager* GetSoundManager() const { return m_pSoundManager; }
  void SetSoundManager(CSoundManager* manager) { m_pSoundManager = manager; }

 private:
  static CEngineGameApp* ms_pInstance;

  CFactoryContext* m_pFactoryContext = nullptr;
  CSoundManager* m_pSoundManager = nullptr;
};

}  // namespace vost
