/* Preloaded into the program when the tests start it, and linked into the
 * program of the sanitizer build: libvlc unloads its
 * plugins when the instance is released, and memory they keep for the life
 * of the process would then be reported as leaked from an unknown module.
 * Keeping every library mapped lets the leak checker name (or see as still
 * reachable) what they hold, so real leaks of the program stay visible. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
