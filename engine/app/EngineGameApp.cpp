#include "app/EngineGameApp.h"

namespace vost {

CEngineGameApp* CEngineGameApp::ms_pInstance = nullptr;

CEngineGameApp::CEngineGameApp() { ms_pInstance = this; }

CEngineGameApp::~CEngineGameApp() {
  if (ms_pInstance == this) ms_pInstance = nullptr;
}

}  // namespace vost
