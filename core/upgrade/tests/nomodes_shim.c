// Preloaded into a test's child process: a file system that keeps no owners and permission bits,
// as FAT and exFAT media mounted for all users are (every file there is the mounting user's and
// open to everyone). Every attempt to change a file's permission bits, owner or group fails with
// the error such a file system returns.

#include <errno.h>
#include <sys/types.h>

#define SHIM __attribute__((visibility("default")))

static int refused(void) {
    errno = EPERM;
    return -1;
}

SHIM int chmod(const char* path, mode_t mode) {
    (void)path;
    (void)mode;
    return refused();
}

SHIM int fchmod(int fd, mode_t mode) {
    (void)fd;
    (void)mode;
    return refused();
}

SHIM int fchmodat(int dir, const char* path, mode_t mode, int flags) {
    (void)dir;
    (void)path;
    (void)mode;
    (void)flags;
    return refused();
}

SHIM int chown(const char* path, uid_t owner, gid_t group) {
    (void)path;
    (void)owner;
    (void)group;
    return refused();
}

SHIM int lchown(const char* path, uid_t owner, gid_t group) {
    (void)path;
    (void)owner;
    (void)group;
    return refused();
}

SHIM int fchown(int fd, uid_t owner, gid_t group) {
    (void)fd;
    (void)owner;
    (void)group;
    return refused();
}

SHIM int fchownat(int dir, const char* path, uid_t owner, gid_t group, int flags) {
    (void)dir;
    (void)path;
    (void)owner;
    (void)group;
    (void)flags;
    return refused();
}
