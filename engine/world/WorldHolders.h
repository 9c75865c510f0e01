#pragma once

// The world's classes that resource files hold, handed to the resource
// factory's holder list (CFactoryHolders): the static collision ("STCO") and
// the triangle array ("TRAR"). Start-up calls this once, before the first
// resource factory is made. Main thread only.

namespace vost {

void RegisterWorldFactoryHolders();

}  // namespace vost
