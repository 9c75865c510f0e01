#pragma once

// CDBSample ("sample", "DBSA"): a resource node whose object is a sound
// sample (CSample) of the platform's audio device. Its parameters are the
// sample's playback settings: "url", "loop" (false), "volume" (0, so a node
// that does not set it is silent), "range", "pitch", "cooldown" (0 each) and
// "smooth" (true).
//
// A file url asks the audio device for the sample of that path
// (CAudioDevice::FindSample): the first node to name a file loads it with its
// own settings, and every later node naming the same file shares that sample
// and its settings. A link takes the linked node's sample. Unload takes the
// sample out of the device's list as well.
//
// Same ownership and thread rules as CDBResource; the audio device is the
// platform's and outlives the node.

#include "files/DBResource.h"

namespace vost {

class CDBManager;

class CDBSample : public CDBResource {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBSample();

  TSmartPtr<CDBNode> Allocate() const override;
  /// True at once when the node has a sample. A file url: the device's
  /// sample, true when it has audio data (false without a platform). A link:
  /// the target's subtree loaded and its object taken; true even when that
  /// is null, false when unresolved, a link to itself or past the link depth.
  /// The option is not used.
  bool Load(CFactoryContext* context, u32 option) override;
  /// Takes the sample out of the audio device's list, then drops it and the
  /// dependencies.
  void Unload() override;
};

/// Registers the "DBSA" record with `database`.
void RegisterDBSample(CDBManager& database);

}  // namespace vost
