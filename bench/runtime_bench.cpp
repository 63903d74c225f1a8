// Run time of generated programs against their C twins built with `clang -O0`, in one run.
//
// The programs live in bench/runtime as pairs ИМЯ.код and ИМЯ.c that do the same work statement
// for statement and print the same checksum: recursion, a sieve over a fixed array, an n-body step
// in floating point, text building with interpolation, lists and dictionaries, a search tree of
// structures, calls through a contract, and channel hand-offs between threads. A fixed array
// literal has no repetition form, so «нули:N» in a .код file stands for N zeros, written here.
//
// Each pair is built once (`запустить --только-собрать`, `clang -O0`), then run in turns, the two
// programs of a pair alternating and swapping order each round, so that a busy spell of the machine
// falls on both. Each side counts its best processor time (user and system) over at least the given
// number of runs, and more, up to three times as many, until a few runs have met that best again: on
// a shared machine runs are only slowed down, and small programs fall in two modes that a median or
// a few runs would let decide the ratio. Beside each figure: the median and the worst relative to
// the best, how many runs fell in each mode when there are two, and the ratio of median wall times
// that a plain measurement would give. Outputs must agree.
//
// Usage: ploma_bench_runtime [повторов=10] [--запустить PATH] [--программы ПАПКА] [ИМЯ…]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "process.h"

namespace {

namespace fs = std::filesystem;
using namespace плома::замеры;

struct Программа {
    const char* имя;
    const char* что;
    const char* пропуск = nullptr;  // why the pair is not run yet
};

const Программа программы[] = {
    {"рекурсия", "рекурсия: фиб(40)"},
    {"решето", "решето над целое[8192]"},
    {"тела", "n тел, дробные"},
    {"тексты", "тексты и интерполяция"},
    {"контейнеры", "список и словарь"},
    {"деревья", "дерево поиска из структур"},
    {"контракты", "вызовы через контракт"},
    {"каналы", "передачи по каналу"},
};

// «нули:N» → N zeros separated by commas.
std::string раскрыть_нули(std::string текст) {
    const std::string_view начало = "«нули:";
    for (std::size_t где = текст.find(начало); где != std::string::npos; где = текст.find(начало, где)) {
        const std::size_t конец = текст.find("»", где);
        if (конец == std::string::npos) break;
        const std::size_t число = std::strtoull(текст.c_str() + где + начало.size(), nullptr, 10);
        std::string нули;
        for (std::size_t i = 0; i < число; ++i) нули += i ? ", 0" : "0";
        текст.replace(где, конец + std::string_view("»").size() - где, нули);
        где += нули.size();
    }
    return текст;
}

struct Замер {
    const Программа* программа = nullptr;
    fs::path папка;
    Сравнение сравнение;
    std::string вывод[2];
};

std::string загрузка() {
    std::string строка = прочитать("/proc/loadavg");
    return строка.substr(0, строка.find(' ', строка.find(' ', строка.find(' ') + 1) + 1));
}

}  // namespace

int main(int argc, char** argv) {
    int повторов = 10;
    std::optional<fs::path> запустить;
    fs::path папка_программ = PLOMA_BENCH_RUNTIME_DIR;
    std::vector<std::string> выбранные;
    bool число_задано = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view аргумент = argv[i];
        if (аргумент == "--запустить" && i + 1 < argc) {
            запустить = argv[++i];
        } else if (аргумент == "--программы" && i + 1 < argc) {
            папка_программ = argv[++i];
        } else if (!число_задано && !аргумент.empty() && аргумент.find_first_not_of("0123456789") == std::string_view::npos) {
            повторов = std::max(1, std::atoi(argv[i]));
            число_задано = true;
        } else if (!аргумент.starts_with("-")) {
            выбранные.emplace_back(аргумент);
        } else {
            std::fprintf(stderr, "Использование: %s [повторов=10] [--запустить ПУТЬ] [--программы ПАПКА] [ИМЯ…]\n", argv[0]);
            return 2;
        }
    }
    запустить = найти_запустить(запустить);
    if (!запустить) return 2;
    const std::optional<fs::path> папка = временная_папка("ploma_bench_runtime");
    if (!папка) return 1;
    std::error_code ошибка;
    const fs::path общая = *папка;
    bool всё_цело = true;
    std::vector<Замер> замеры;
    for (const Программа& программа : программы) {
        if (!выбранные.empty() && std::find(выбранные.begin(), выбранные.end(), программа.имя) == выбранные.end())
            continue;
        if (программа.пропуск) {
            std::printf("%s: пропущено — %s\n", программа.имя, программа.пропуск);
            continue;
        }
        Замер замер;
        замер.программа = &программа;
        замер.папка = общая / программа.имя;
        fs::create_directory(замер.папка);
        const fs::path код = папка_программ / (std::string(программа.имя) + ".код");
        const fs::path си = папка_программ / (std::string(программа.имя) + ".c");
        if (!fs::is_regular_file(код, ошибка) || !fs::is_regular_file(си, ошибка) ||
            !записать(замер.папка / "программа.код", раскрыть_нули(прочитать(код))) ||
            !записать(замер.папка / "программа.c", прочитать(си))) {
            std::fprintf(stderr, "не удалось прочитать %s или %s\n", код.c_str(), си.c_str());
            return 1;
        }
        // The thread twins share their turn-taking with the thread benchmark.
        const std::string включения = "-I" + (папка_программ.parent_path() / "threads").string();
        if (!собрать_пару(замер.папка, замер.программа->имя, *запустить, {включения, "-lm", "-lpthread"}))
            замер.сравнение.сломано = true, всё_цело = false;
        замеры.push_back(std::move(замер));
    }

    const std::string загрузка_до = загрузка();
    const char* const исполняемые[2] = {"./программа", "./программа_си"};
    std::vector<Сравнение*> сравнения;
    for (Замер& замер : замеры) сравнения.push_back(&замер.сравнение);
    const int кругов = чередовать(сравнения, {повторов, 3 * повторов}, [&](std::size_t номер, int к) -> std::optional<Исход> {
        Замер& замер = замеры[номер];
        const fs::path вывод = замер.папка / "вывод.txt", ошибки = замер.папка / "ошибки.txt";
        const Исход исход = выполнить({исполняемые[к]}, замер.папка, {}, вывод, ошибки);
        if (!исход.удался) {
            сообщить_о_сбое(замер.программа->имя, исполняемые[к], исход, ошибки);
            return std::nullopt;
        }
        замер.вывод[к] = прочитать(вывод);
        return исход;
    });

    std::printf("лучшее время процессора каждой стороны из %d–%d прогонов (понадобилось до %d); в скобках медиана и "
                "худшее от лучшего\n",
                повторов, 3 * повторов, кругов);
    std::printf("  %s %s | %s | отношение | медиан стены | прогонов\n", столбец("", 30).c_str(),
                столбец("Плома", 56).c_str(), столбец("clang -O0", 56).c_str());
    double сумма_логарифмов = 0, сумма_логарифмов_стены = 0;
    int измерено = 0;
    for (const Замер& замер : замеры) {
        const Сравнение& с = замер.сравнение;
        if (с.сломано) {
            всё_цело = false;
            std::printf("  %s —\n", столбец(замер.программа->что, 30).c_str());
            continue;
        }
        const double отношение = с.отношение();
        const double отношение_стены = с.стены[0].медиана() / с.стены[1].медиана();
        сумма_логарифмов += std::log(отношение);
        сумма_логарифмов_стены += std::log(отношение_стены);
        ++измерено;
        std::printf("  %s %s | %s | %5.2f%s | %12.2f | %zu\n", столбец(замер.программа->что, 30).c_str(),
                    столбец(с.стороны[0].разброс(), 56).c_str(), столбец(с.стороны[1].разброс(), 56).c_str(),
                    отношение, отношение > 1.25 ? " >1.25" : "      ", отношение_стены, с.стороны[0].размер());
        if (замер.вывод[0] != замер.вывод[1]) {
            std::printf("  ПРЕДУПРЕЖДЕНИЕ: выводы разошлись:\n  Плома: %s  C: %s", замер.вывод[0].c_str(),
                        замер.вывод[1].c_str());
            всё_цело = false;
        }
    }
    if (измерено)
        std::printf("среднее геометрическое отношений (%d программ): %.2f; по медианам стены %.2f\n", измерено,
                    std::exp(сумма_логарифмов / измерено), std::exp(сумма_логарифмов_стены / измерено));
    std::printf("загрузка машины (1, 5, 15 мин): до замеров %s, после %s\n", загрузка_до.c_str(), загрузка().c_str());
    fs::remove_all(общая, ошибка);
    return всё_цело ? 0 : 1;
}
