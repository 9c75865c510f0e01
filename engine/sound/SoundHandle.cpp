#include "sound/SoundHandle.h"

#include "app/EngineGameApp.h"
#include "scenegraph/SGObject.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "sound/SoundSource3D.h"

#include <algorithm>

namespace vost {

CSoundHandle::CSoundHandle() = default;

CSoundHandle::~CSoundHandle() = default;

CSoundManager* CSoundHandle::GetManager() {
  CEngineGameApp* app = CEngineGameApp::Get();
  return app ? app->GetSoundManager() : nullptr;
}

void CSoundHandle::HoldSource(const CDBNodePtr& sound, CSGObject* object, const Vec3* position) {
  if (m_spSource && sound == m_Sound) {
    // The same sound again: a loop plays on; anything else is stopped so that
    // the manager starts it from the top.
    if (!m_spSource->IsLooped()) {
      m_spSource->Stop();
      m_spSource->ClearStarted();
    }
    return;
  }
  // The previous source is only let go: while the manager holds it, it plays
  // on until it ends.
  m_bRetired = false;
  CSoundManager* manager = GetManager();
  if (!manager) {
    m_spSource.Reset();
  } else if (position) {
    m_spSource = manager->CreateSource3D(sound, position);
  } else if (object) {
    m_spSource = manager->CreateSourceAttached(sound, object);
  } else {
    m_spSource = manager->CreateSource(sound);
  }
}

void CSoundHandle::PlayAttached(const CDBNodePtr& sound, CSGObject* object, bool oneShot, const CDBNodePtr& endSound,
                                float holdTime) {
  m_bOneShot = oneShot;
  m_bPositioned = false;
  m_bActive = true;
  if (oneShot) {
    m_wpObject = object;
  } else {
    // The object stays as an earlier one-shot set-up left it: only that one
    // makes the end sound follow an object.
    m_fHoldTime = holdTime;
    HoldSource(sound, object, nullptr);
    m_EndSound = endSound;
  }
  m_Sound = sound;
}

void CSoundHandle::Play3D(const CDBNodePtr& sound, const Vec3* position, bool oneShot, const CDBNodePtr& endSound,
                          float holdTime) {
  m_wpObject.Reset();
  m_bOneShot = oneShot;
  m_bPositioned = true;
  m_bActive = true;
  m_vPosition = position ? *position : Vec3{};
  if (!oneShot) {
    HoldSource(sound, nullptr, &m_vPosition);
    m_fHoldTime = holdTime;
    m_EndSound = endSound;
  }
  m_Sound = sound;
}

void CSoundHandle::Play(float time, float pitch, float volume) {
  if (!m_bActive) return;
  if (!m_bOneShot) {
    m_fVolume = volume;
    m_fPitch = pitch;
    m_fTimeLeft = std::max(time < 0.0f ? m_fHoldTime : time, m_fTimeLeft);
    return;
  }
  CSoundManager* manager = GetManager();
  if (!manager || !m_Sound) return;
  if (CSGObject* object = m_wpObject.Get()) {
    manager->PlayAttached(m_Sound, object, volume, 1.0f, pitch);
  } else {
    manager->Play(m_Sound, volume, pitch);
  }
}

void CSoundHandle::PlayAt(const Vec3* position, float time, float pitch, float volume) {
  if (!m_bActive) return;
  if (!m_bPositioned) {
    Play(time, pitch, volume);
    return;
  }
  if (position) m_vPosition = *position;
  if (!m_bOneShot) {
    Play(time, pitch, volume);
    return;
  }
  CSoundManager* manager = GetManager();
  if (manager && m_Sound) manager->PlayAt(m_Sound, &m_vPosition, volume, 1.0f, pitch);
}

void CSoundHandle::Update(float step) {
  if (!m_bActive || m_bOneShot || !m_spSource) return;
  if (m_fTimeLeft > 0.0f) {
    // Held: the manager's pause fade leaves it alone, and it is (re)started
    // whenever its voice has stopped.
    m_spSource->SetPaused(false);
    m_spSource->SetVolume(m_fVolume);
    m_spSource->SetPitch(m_fPitch);
    m_spSource->RequestStart(false);
    m_bReleased = false;
    m_bRetired = false;
    if (CSoundSource3D* positioned = m_bPositioned ? m_spSource->AsPositioned() : nullptr) {
      const Matrix43 transform = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, m_vPosition}};
      positioned->SetTransform(transform, step);
    }
  } else {
    // Only this handle starts its source, so once retired it stays out of
    // the manager's active list, where a retire would find it again.
    if (!m_bRetired) m_spSource->Retire();
    m_bRetired = true;
    if (!m_bReleased) {
      if (CSoundManager* manager = GetManager()) FireEndSound(*manager);
      m_bReleased = true;
    }
  }
  m_fTimeLeft = std::max(m_fTimeLeft - step, 0.0f);
}

void CSoundHandle::FireEndSound(CSoundManager& manager) {
  if (!m_EndSound) return;
  if (CSGObject* object = m_wpObject.Get()) {
    manager.PlayAttached(m_EndSound, object, 1.0f, 1.0f, 0.0f);
  } else if (m_bPositioned) {
    manager.PlayAt(m_EndSound, &m_vPosition, 1.0f, 1.0f, 0.0f);
  } else {
    manager.Play(m_EndSound, 1.0f, 0.0f);
  }
}

void CSoundHandle::Stop() {
  if (m_spSource) {
    m_spSource->Retire();
    m_spSource.Reset();
  }
  m_bRetired = false;
  m_fVolume = 0.0f;
  m_fPitch = 0.0f;
  m_fTimeLeft = 0.0f;
  m_fHoldTime = kDefaultHoldTime;
  m_bReleased = true;
  m_bPositioned = false;
  m_bActive = false;
}

void CSoundHandle::Reset() {
  Stop();
  m_EndSound.Reset();
  m_Sound.Reset();
  m_wpObject.Reset();
}

}  // namespace vost
