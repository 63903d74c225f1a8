/* Runtime object of generated programs on this host.
 * Generated code calls the two file functions by their Windows-runtime names; here they are thin
 * wrappers over the C library. A folder opens as a stream here, but on Windows it does not, and
 * reading one gives no bytes: it is refused like a file that cannot be opened. The POSIX thread
 * functions come straight from the C library. */
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

FILE *ploma_win_fopen(const char *path, const char *mode) {
    FILE *file = fopen(path, mode);
    struct stat info;
    if (file && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        fclose(file);
        errno = EISDIR;
        return NULL;
    }
    return file;
}

int ploma_win_rename(const char *from, const char *to) { return rename(from, to); }
