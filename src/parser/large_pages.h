// Huge pages for the memory a front end fills. The character and token arrays of a big source file,
// and the heap its syntax tree and analysis tables grow in, run to hundreds of megabytes; faulting
// them in page by page costs more than lexing, parsing and checking them (on some virtual machines a
// 4 KiB page fault costs tens of microseconds). Where the system has transparent huge pages, the
// kernel is asked for 2 MiB pages instead. The advice never changes what the memory holds, and
// systems without the facility are left alone.
#pragma once

#include <cstddef>

namespace плома {

// Advises the whole 2 MiB blocks inside a fresh buffer, so nothing around it changes; small buffers
// are left alone. Call before the buffer is first written.
void посоветовать_большие_страницы(const void* начало, std::size_t байт);

// Once per process, before a program is loaded: makes the heap grow by a large stretch of address
// space at once, now and afterwards, and advises huge pages for the stretch it grows by now, so that
// the small nodes of the syntax trees fault in 2 MiB at a time. Memory is still committed only as it
// is touched. Does nothing where the C library's heap does not grow by brk (under sanitizers or
// valgrind, say) or on a 32-bit host.
void посоветовать_большие_страницы_куче();

}  // namespace плома
