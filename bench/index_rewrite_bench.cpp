// Benchmark of the index-rewrite pass on a file whose first function declares very many variables
// and is followed by very many small functions. The per-function name set must not make every later
// function pay for the largest one: the joined file should cost about what its two halves cost alone.
// Usage: ploma_bench_index_rewrite [variables] [small functions]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "indexes/index_rewrite.h"

using namespace плома;
using namespace плома::узел;

namespace {

ОбъявлениеФункции функция(std::string имя, std::vector<Оператор> тело) {
    ОбъявлениеФункции ф;
    ф.имя = std::move(имя);
    std::uint64_t строка = 1;
    for (Оператор& оператор : тело) ф.тело.операторы.push_back({std::move(оператор), строка++});
    ф.позиция = Позиция{1, 1};
    return ф;
}

double секунды(std::vector<Объявление>& файл) {
    const std::clock_t начало = std::clock();
    переписать_индексы(файл);
    return double(std::clock() - начало) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
    const int переменных = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int малых = argc > 2 ? std::atoi(argv[2]) : 60000;
    std::vector<Оператор> тело;
    for (int i = 0; i < переменных; ++i)
        тело.push_back({Оператор::ОбъявлениеСТипом{тип<АннотацияТипа::Целое>(), "п" + std::to_string(i), целое(0)}});
    std::vector<Объявление> файл;
    файл.push_back({функция("большая", std::move(тело))});
    std::vector<Объявление> малые;
    for (int i = 0; i < малых; ++i) малые.push_back({функция("м" + std::to_string(i), {})});

    const double большая = секунды(файл);
    const double отдельно = секунды(малые);
    файл.insert(файл.end(), std::make_move_iterator(малые.begin()), std::make_move_iterator(малые.end()));
    const double вместе = секунды(файл);
    std::printf("one function of %d variables: %.3f s; %d small functions: %.3f s; joined: %.3f s (ratio %.2f)\n",
                переменных, большая, малых, отдельно, вместе, вместе / (большая + отдельно));
}
