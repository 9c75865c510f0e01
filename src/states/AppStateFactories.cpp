/*
 * Keeps one factory pointer per state name in an array parallel to kNames, so Set, Get and Create
 * first turn the name into an index, and an unknown name changes nothing.
 */
#include "states/AppStateFactories.h"

#include <cstring>

namespace vost {

AppStateFactory CAppStateFactories::ms_apfnFactories[kCount] = {};

// "MENU" gives 2; "menu" and null give -1, which callers must test before indexing.
i32 CAppStateFactories::IndexOf(const char* name) {
  if (!name) return -1;
  for (u32 i = 0; i < kCount; ++i) {
    if (std::strcmp(kNames[i], name) == 0) return static_cast<i32>(i);
  }
  return -1;
}

bool CAppStateFactories::Set(const char* name, AppStateFactory factory) {
  const i32 index = IndexOf(name);
  if (index < 0) return false;
  ms_apfnFactories[index] = factory;
  return true;
}

AppStateFactory CAppStateFactories::Get(const char* name) {
  const i32 index = IndexOf(name);
  return index < 0 ? nullptr : ms_apfnFactories[index];
}

CAppState* CAppStateFactories::Create(const char* name, CApp* app) {
  // A missing factory and one that answers null look the same to the caller.
  const AppStateFactory factory = Get(name);
  return factory ? factory(name, app) : nullptr;
}

void CAppStateFactories::Clear() {
  for (AppStateFactory& factory : ms_apfnFactories) factory = nullptr;
}

}  // namespace vost
