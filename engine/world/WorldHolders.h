#pragma once

// The world's classes that resource files hold, handed to the resource
// factory's holder list (CFactoryHolders): the static collision ("STCO"),
// the triangle array ("TRAR"), the projector ("SGPR") and the portal and grid
// cullers ("SGPC", "SGG2"). Start-up calls this once, before the first
// resource factory is made. Main thread only.

namespace vost {

void RegisterWorldFactoryHolders();

}  // namespace vost
