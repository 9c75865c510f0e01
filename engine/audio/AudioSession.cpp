#include "audio/AudioSession.h"

#include <atomic>

namespace vost {

namespace {

// Atomic: the refill thread reads the rate while a session restart (after
// the system reset its media services) may write it.
std::atomic<u32> g_uSampleRate{kDefaultAudioSampleRate};
std::atomic<u32> g_uBufferFrames{kDefaultAudioBufferFrames};

}  // namespace

u32 AudioSession_GetSampleRate() { return g_uSampleRate.load(std::memory_order_relaxed); }

void AudioSession_SetSampleRate(u32 rate) { g_uSampleRate.store(rate, std::memory_order_relaxed); }

u32 AudioSession_GetBufferFrames() { return g_uBufferFrames.load(std::memory_order_relaxed); }

void AudioSession_SetBufferFrames(u32 frames) { g_uBufferFrames.store(frames, std::memory_order_relaxed); }

}  // namespace vost
