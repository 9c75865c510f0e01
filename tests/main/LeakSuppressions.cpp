// What the leak check of this test program skips: the windowed run inside
// the test opens SDL's video part, which starts D-Bus and, rightly, never
// shuts the process-wide connection down. LeakSanitizer asks for this list
// when it starts; other builds never call it.

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
