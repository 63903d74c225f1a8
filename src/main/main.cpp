// Entry of `запустить`: hands the process arguments to the driver and exits with its code.
//
// Every phase walks the syntax tree recursively, and the deepest tree the parser gives (a long chain
// of operators) needs far more stack than the main thread has; so the driver runs on a thread whose
// stack takes it. Only the pages a run touches are committed. The thread allocates from the main
// malloc arena, as the main thread would: a fresh arena makes building the tree markedly slower.
#include <malloc.h>
#include <pthread.h>

#include <cstddef>
#include <string>
#include <vector>

#include "main/driver.h"
#include "parser/parser.h"

namespace {

constexpr std::size_t стек_драйвера = плома::наибольшая_глубина_дерева * плома::стек_на_уровень + (64u << 20);

struct Запуск {
    const std::vector<std::string>* аргументы;
    const std::string* имя_программы;
    int код = 1;
};

void* выполнить(void* данные) {
    auto* запуск = static_cast<Запуск*>(данные);
    запуск->код = плома::основная_функция(*запуск->аргументы, *запуск->имя_программы);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string имя_программы = argc > 0 && argv[0] ? argv[0] : "запустить";
    std::vector<std::string> аргументы;
    for (int i = 1; i < argc; ++i) аргументы.emplace_back(argv[i]);

    Запуск запуск{&аргументы, &имя_программы};
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t атрибуты;
    pthread_t поток;
    bool запущен = false;
    if (pthread_attr_init(&атрибуты) == 0) {
        запущен = pthread_attr_setstacksize(&атрибуты, стек_драйвера) == 0 &&
                  pthread_create(&поток, &атрибуты, выполнить, &запуск) == 0;
        pthread_attr_destroy(&атрибуты);
    }
    // Without the thread the driver still runs; only the deepest trees would then not fit.
    if (!запущен) return плома::основная_функция(аргументы, имя_программы);
    pthread_join(поток, nullptr);
    return запуск.код;
}
