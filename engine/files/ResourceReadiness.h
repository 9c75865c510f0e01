#pragma once

// IResourceReadiness: what a resource node asks of the objects made while it
// loaded (the textures its resource list recorded) before it reports itself
// ready: whether each can be used now. The renderer's texture implements it
// (a texture whose image is still on its way answers false); the file layer
// sits below the renderer and knows only this face. An object in a resource
// list that does not implement it counts as ready.
//
// Counted like every CSerializable; main thread only.

#include "foundation/Object.h"
#include "foundation/Serializable.h"

namespace vost {

class IResourceReadiness : public CSerializable {
  VOST_DECLARE_RTTI()

 public:
  /// Whether the object can be used now.
  virtual bool IsReady() = 0;
};

}  // namespace vost
