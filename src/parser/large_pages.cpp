// Huge-page advice through madvise on Linux; nothing elsewhere.
#include "parser/large_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace плома {

void посоветовать_большие_страницы(const void* начало, std::size_t байт) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t большая_страница = std::uintptr_t(2) << 20;
    // Below this a buffer faults in quickly enough, and usually comes from reused heap memory.
    constexpr std::size_t порог = std::size_t(8) << 20;
    if (начало == nullptr || байт < порог) return;
    const auto адрес = reinterpret_cast<std::uintptr_t>(начало);
    const std::uintptr_t первый = (адрес + большая_страница - 1) & ~(большая_страница - 1);
    const std::uintptr_t последний = (адрес + байт) & ~(большая_страница - 1);
    if (последний <= первый) return;
    // Advice only: a refusal leaves ordinary pages, which work the same.
    (void)madvise(reinterpret_cast<void*>(первый), последний - первый, MADV_HUGEPAGE);
#else
    (void)начало;
    (void)байт;
#endif
}

}  // namespace плома
