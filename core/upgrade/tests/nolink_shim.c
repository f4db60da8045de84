// Preloaded into a test's child process: a file system without hard links, as FAT and exFAT
// media and many network shares are. Every attempt to give a file a second name fails with the
// error such a file system returns.

#include <errno.h>

#define SHIM __attribute__((visibility("default")))

SHIM int link(const char* from, const char* to) {
    (void)from;
    (void)to;
    errno = EPERM;
    return -1;
}

SHIM int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    (void)fromDir;
    (void)from;
    (void)toDir;
    (void)to;
    (void)flags;
    errno = EPERM;
    return -1;
}
