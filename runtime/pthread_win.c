/* Runtime object of generated programs on this host.
 * Generated code calls the two file functions by their Windows-runtime names; here they are plain
 * wrappers over the C library. The POSIX thread functions come straight from the C library. */
#include <stdio.h>

FILE *ploma_win_fopen(const char *path, const char *mode) { return fopen(path, mode); }

int ploma_win_rename(const char *from, const char *to) { return rename(from, to); }
