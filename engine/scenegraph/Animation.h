#pragma once

// CAnimation: the base of the controllers that a spatial object carries by
// counted reference and ticks once per frame ("ANIM"). The base drives
// nothing: its stored form is empty, its play controls are ignored, Attach
// only remembers the node and Update does nothing. Controllers that move
// their node derive from it.
//
// The controller does not hold its node: the node owns the controller, and
// the node pointer is plain. Counted like every CSerializable; allocates
// nothing. Main thread only.

#include "foundation/Serializable.h"

namespace vost {

class CSGObject;

class CAnimation : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;

  virtual void Play() {}
  virtual void Stop() {}
  virtual void Pause() {}
  /// Binds the controller to the node it drives (null detaches it).
  virtual void Attach(CSGObject* node) { m_pNode = node; }
  /// Advances the controller by `dt` seconds.
  virtual void Update(float /*dt*/) {}

  CSGObject* GetNode() const { return m_pNode; }

 protected:
  CSGObject* m_pNode = nullptr;
};

}  // namespace vost
