#pragma once

// The scene graph's classes that resource files hold, handed to the resource
// factory's holder list (files/FactoryHolders.h): objects ("SGOB"), groups
// ("SGGR"), nodes ("SGNO"), spatial objects ("SGSP"), cameras ("SGCA") and
// the base controller ("ANIM"). Start-up calls this once, before the first
// resource factory is made. Main thread only.

namespace vost {

void RegisterSceneGraphFactoryHolders();

}  // namespace vost
