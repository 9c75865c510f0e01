// What the leak check of this test program skips. Mesa's software driver
// now and then keeps a block past the process's end that only its own code
// allocated (the report's whole stack lies inside swrast_dri.so, under
// load, never in the same test twice): what the driver keeps is its own.
// LeakSanitizer asks for this list when it starts; other builds never call
// it.

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }
