#pragma once

// CEngineGameApp: the engine's application object, the base of the game's
// application. Exactly one exists per process; the constructor makes it the
// one Get answers, the destructor withdraws it. Everything game-specific is
// reached through virtual operations that are empty here and supplied by the
// game's application (the database first among them).
//
// Not counted, not copyable; owned by whoever made it (the platform's
// start-up). Main thread only.

namespace vost {

class CDBManager;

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

 private:
  static CEngineGameApp* ms_pInstance;
};

}  // namespace vost
