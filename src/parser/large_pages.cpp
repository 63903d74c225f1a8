// Huge-page advice through madvise on Linux, and for the heap through the GNU C library's top pad;
// nothing elsewhere.
#include "parser/large_pages.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace плома {

namespace {

constexpr std::uintptr_t большая_страница = std::uintptr_t(2) << 20;

std::uintptr_t вверх(std::uintptr_t адрес) { return (адрес + большая_страница - 1) & ~(большая_страница - 1); }
std::uintptr_t вниз(std::uintptr_t адрес) { return адрес & ~(большая_страница - 1); }

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Advice only: a refusal leaves ordinary pages, which work the same.
void посоветовать(std::uintptr_t первый, std::uintptr_t последний) {
    if (последний > первый) (void)madvise(reinterpret_cast<void*>(первый), последний - первый, MADV_HUGEPAGE);
}
#endif

}  // namespace

void посоветовать_большие_страницы(const void* начало, std::size_t байт) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Below this a buffer faults in quickly enough, or comes from reused heap memory.
    constexpr std::size_t порог = std::size_t(4) << 20;
    if (начало == nullptr || байт < порог) return;
    const auto адрес = reinterpret_cast<std::uintptr_t>(начало);
    посоветовать(вверх(адрес), вниз(адрес + байт));
#else
    (void)начало;
    (void)байт;
#endif
}

void посоветовать_большие_страницы_куче() {
#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(__GLIBC__) && UINTPTR_MAX > 0xFFFFFFFFu
    static std::once_flag однажды;
    std::call_once(однажды, [] {
        // Address space only: a program of a few hundred thousand lines needs about half of it.
        constexpr std::size_t шаг = std::size_t(512) << 20;
        constexpr std::size_t обычный_шаг = std::size_t(128) << 10;  // the library's default top pad
        if (mallopt(M_TOP_PAD, static_cast<int>(шаг)) == 0) return;
        // Blocks taken from the free stretch at the top of the heap until it grows, by the new step. They
        // stay below the size the library maps on its own, so they come from the heap.
        const auto брк_до = reinterpret_cast<std::uintptr_t>(sbrk(0));
        void* блоки[64];
        std::size_t взято = 0;
        while (взято < std::size(блоки) && reinterpret_cast<std::uintptr_t>(sbrk(0)) == брк_до) {
            блоки[взято] = std::malloc(std::size_t(64) << 10);
            if (блоки[взято] == nullptr) break;
            ++взято;
        }
        const auto брк_после = reinterpret_cast<std::uintptr_t>(sbrk(0));
        if (брк_после > брк_до + шаг / 2) {
            посоветовать(вверх(брк_до), вниз(брк_после));
        } else {
            (void)mallopt(M_TOP_PAD, static_cast<int>(обычный_шаг));  // not a brk heap, or no room
        }
        for (std::size_t i = 0; i < взято; ++i) std::free(блоки[i]);
    });
#endif
}

}  // namespace плома
