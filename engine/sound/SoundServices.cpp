/*
 * Supplies CEngineServices with the functions that make and delete the sound manager; when the
 * allocation fails, Init is skipped and the creator returns null.
 */
#include "sound/SoundServices.h"

#include "app/EngineServices.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"

#include <new>

namespace vost {

namespace {

CSoundManager* CreateSoundManager() {
  CSoundManager* manager = new (std::nothrow) CSoundManager();
  if (manager) manager->Init();
  return manager;
}

void DestroySoundManager(CSoundManager* manager) { delete manager; }

}  // namespace

void RegisterSoundManagerCreator() { CEngineServices::SetSoundManager(&CreateSoundManager, &DestroySoundManager); }

}  // namespace vost
