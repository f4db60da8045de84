// Preloaded into a test's child process: the process dies (SIGKILL, no clean-up of any kind) at
// its first write into a file below the folder FORESTRY_KILL_AT_WRITE_UNDER names (as the file
// system names it, every link resolved), before a byte of that write goes out. Every other
// write goes on to the system.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define SHIM __attribute__((visibility("default")))

SHIM ssize_t write(int fd, const void* data, size_t size) {
    static ssize_t (*next)(int, const void*, size_t);
    if (next == NULL) {
        next = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    }
    const char* under = getenv("FORESTRY_KILL_AT_WRITE_UNDER");
    if (under != NULL && *under != '\0') {
        char link[64];
        char path[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, path, sizeof path - 1);
        if (n > 0) {
            path[n] = '\0';
            if (strncmp(path, under, strlen(under)) == 0) {
                raise(SIGKILL);
            }
        }
    }
    return next(fd, data, size);
}
