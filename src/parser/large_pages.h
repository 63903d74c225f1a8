// Advice to back a large fresh buffer with huge pages. The character and token arrays of a big source
// file run to hundreds of megabytes, and faulting them in page by page costs more than lexing them;
// where the system has transparent huge pages the kernel is asked for 2 MiB pages instead. Only whole
// 2 MiB blocks inside the buffer are advised, so nothing around it changes. Small buffers, and systems
// without the facility, are left alone; the advice never changes what the memory holds.
#pragma once

#include <cstddef>

namespace плома {

// Call before the buffer is first written.
void посоветовать_большие_страницы(const void* начало, std::size_t байт);

}  // namespace плома
