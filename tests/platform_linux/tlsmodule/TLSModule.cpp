// A library opened with dlopen whose 24 bytes of thread-locals the C library
// mallocs on each thread's first read, as it does Mesa's JIT library's.

extern "C" {

__thread char vost_tls_module_block[24];

char* VostTLSModuleBlock() { return vost_tls_module_block; }
}
