// What the leak check of the sanitised game skips: blocks that only a system
// library's own code allocated. SDL starts D-Bus when it opens its video or
// controller part and, rightly, never shuts the process-wide connection down;
// Mesa's software driver now and then keeps a block under load (the report's
// whole stack inside swrast_dri.so). LeakSanitizer asks for this list when it
// starts; other builds never call it. The test programs keep the same list
// in their main (tests/common/TestMain.cpp).

// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own hook, by its name.
extern "C" const char* __lsan_default_suppressions();

// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own hook, by its name.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:swrast_dri.so\n"; }
