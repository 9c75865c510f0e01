// What the leak check of a sanitised program skips. SDL starts D-Bus when it
// opens its video or controller part and, rightly, never shuts the
// process-wide connection down: what D-Bus keeps for the process is its own.
// LeakSanitizer asks for this list when it starts; other builds never call
// it. The game's program and the test programs that open a window link it.

// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own hook, by its name.
extern "C" const char* __lsan_default_suppressions();

// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own hook, by its name.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
