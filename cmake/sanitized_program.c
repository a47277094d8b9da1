/* Linked into the program of the sanitizer build only (QUORBEL_SANITIZE), so
 * that a clean run ends with code 0 and a leak report means a leak of ours.
 * keep_loaded.c beside this file keeps libvlc's plugins mapped (what they
 * hold for the life of the process is then seen, not reported as leaked
 * from an unknown module); the list below names the system libraries that
 * allocate once per process and never free, as tests/lsan.supp does for the
 * tests. */
const char* __lsan_default_suppressions(void);

const char* __lsan_default_suppressions(void) {
    return "leak:libdbus-1.so\n"
           "leak:libSDL2\n"
           "leak:libvisual_plugin.so\n"
           "leak:config_GetPsz\n"
           "leak:libwebsockets.so\n";
}
