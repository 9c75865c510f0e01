// What the leak check of a sanitised program skips: blocks that only a
// system library's own code allocated and keeps past the process's end. SDL
// starts D-Bus when it opens its video or controller part and, rightly,
// never shuts the process-wide connection down; Mesa's software driver now
// and then keeps a block under load (the report's whole stack inside
// swrast_dri.so). LeakSanitizer asks the program for this list when it
// starts; other builds never call it. Every program that links the Linux
// layer, which loads both libraries, is given it (CMakeLists.txt): the game,
// the tools that draw, the test programs.

// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own hook, by its name.
extern "C" const char* __lsan_default_suppressions();

// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own hook, by its name.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:swrast_dri.so\n"; }
