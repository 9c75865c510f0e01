// SDL is opened on a program's first call into it, not when the program
// starts (platform/linux/SDLLibrary.cpp).

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <elf.h>
#include <link.h>

#include <string>
#include <vector>

namespace {

// The libraries the program itself names for the loader to open at start.
std::vector<std::string> ProgramNeeds() {
  std::vector<std::string> needed;
  const char* strings = nullptr;
  for (const ElfW(Dyn)* entry = _DYNAMIC; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(entry->d_un.d_ptr);
  }
  for (const ElfW(Dyn)* entry = _DYNAMIC; strings && entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_NEEDED) needed.emplace_back(strings + entry->d_un.d_val);
  }
  return needed;
}

TEST(SDLLibrary, TheProgramLinksNeitherSDLNorLibxcb) {
  const std::vector<std::string> needed = ProgramNeeds();
  ASSERT_FALSE(needed.empty());
  for (const std::string& name : needed) {
    EXPECT_EQ(name.rfind("libSDL2", 0), std::string::npos) << name;
    EXPECT_EQ(name.rfind("libxcb", 0), std::string::npos) << name;
  }
}

TEST(SDLLibrary, CallsReachTheLibrary) {
  EXPECT_EQ(SDL_GetKeyFromName("Escape"), SDLK_ESCAPE);
  EXPECT_STREQ(SDL_GetKeyName(SDLK_ESCAPE), "Escape");
  SDL_SetError("code %d", 42);
  EXPECT_STREQ(SDL_GetError(), "code 42");
}

}  // namespace
