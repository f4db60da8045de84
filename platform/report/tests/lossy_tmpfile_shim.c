// Preloaded into a test's child process: the temporary files a library opens as streams over
// files it made itself (fdopen, as the spreadsheet library does for each part of a workbook)
// lose one write of the run, as on a device that was full for a moment: the write numbered by
// lossy_fail_at (from 1, counted over all such streams) fails with ENOSPC, once, and the stream
// drops what it held, as it does for any failed write; every other write goes to the file.
// lossy_writes tells how many writes there were since lossy_fail_at was called.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#define SHIM __attribute__((visibility("default")))

static int failAt = 0;
static int count = 0;

SHIM void lossy_fail_at(int n) {
    failAt = n;
    count = 0;
}

SHIM int lossy_writes(void) {
    return count;
}

static ssize_t writeOut(void* cookie, const char* data, size_t size) {
    const int fd = *(int*)cookie;
    if (++count == failAt) {
        errno = ENOSPC;
        return -1;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return done > 0 ? (ssize_t)done : -1;
        }
        done += (size_t)n;
    }
    return (ssize_t)size;
}

static ssize_t readIn(void* cookie, char* data, size_t size) {
    return read(*(int*)cookie, data, size);
}

static int seekTo(void* cookie, off64_t* position, int whence) {
    const off64_t at = lseek64(*(int*)cookie, *position, whence);
    if (at < 0) {
        return -1;
    }
    *position = at;
    return 0;
}

static int closeFile(void* cookie) {
    const int result = close(*(int*)cookie);
    free(cookie);
    return result;
}

SHIM FILE* fdopen(int fd, const char* mode) {
    int* cookie = malloc(sizeof *cookie);
    if (cookie == NULL) {
        errno = ENOMEM;
        return NULL;
    }
    *cookie = fd;
    const cookie_io_functions_t io = {readIn, writeOut, seekTo, closeFile};
    FILE* stream = fopencookie(cookie, mode, io);
    if (stream == NULL) {
        free(cookie);
    }
    return stream;
}
