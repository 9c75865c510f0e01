// LeakSanitizer in the GL tests. Its scan of thread-local storage crashes in
// processes that loaded Mesa's driver (the tracer faults reading the main
// thread's dynamic TLS), so thread-local storage is not scanned here: an
// allocation held only from TLS is then reported, never hidden. What the
// C library keeps in TLS (the loader's list of opened libraries, the last
// dlerror) and what Mesa's software rasteriser keeps of programs deleted
// and built again (the shader reload does that) are made and owned outside
// the engine; the engine's own leaks never have those frames in their
// allocation stacks, so they are still reported. The loader's list of a
// library's dependencies, made when Mesa opens its driver, is reported from
// _dl_map_object_deps: the fast unwinder stops inside the loader, whose
// frames carry no frame pointer, before it reaches _dlerror_run.

extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:add_to_global_resize\n"
         "leak:_dlerror_run\n"
         "leak:_dl_map_object_deps\n";
}
