// Build time of `запустить --только-собрать` against `clang -O0` (compile and link) on the same
// program, at a given size and at twice that size.
//
// The program is scalar code in one file: groups of four functions each — integer branches, a
// floating-point loop over a fixed array, a counting loop with `продолжить`, `прервать` and array
// writes, one function in the word syntax — every group calling its own functions and one of the
// previous group, and a `главная` that calls every group and prints an integer and a floating
// checksum. The same generator writes a C twin with the same functions on int64_t, double and bool.
// Values are kept small by masks, divisors and indices are never out of range, so neither program
// overflows or traps and both must print the same checksums.
//
// Both compilers run as child processes in a temporary folder, the sizes and the compilers taking
// turns (the order swapped each round) so that a busy spell of the machine falls on both. Each
// counts its best processor time (user and system of the compiler and the children it waits for:
// clang's front end and the linker) over at least the given number of runs, and more, up to three
// times as many, until a few runs have met that best again; the median and the worst beside it, how
// many runs fell in each mode when there are two, and the best wall time with its ratio. A failed
// build prints the compiler's messages and ends the benchmark with exit code 1 after the other
// measurements. With --сверить both executables are run once and their outputs compared.
//
// Usage: ploma_bench_build [lines] [runs] [--запустить PATH] [--сверить]
//        (defaults: 100000 lines, 5 runs, `запустить` from ../bin beside the benchmark's folder;
//        `clang` is taken from PATH, as `запустить` itself takes it for linking)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "process.h"
#include "program_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace плома;
using namespace плома::замеры;

// One group of the Плома program; «н» is its number, «п» the previous group's, «к», «в» and «о»
// constants that differ between groups.
constexpr std::string_view группа_плома = R"(// Группа «н»: ветвления над целыми, дробный цикл, окно из массива.
функция лист_«н»(целое а, целое б): целое {
    целое с = (а * 3 + б * «к») & 65535;
    целое д = (а ^ б) + (с >> 2);
    если (с > д) {
        с = (с - д) % 1000;
    } иначе если (с == д) {
        с = с + а / ((б & 7) + 1);
    } иначе {
        с = (д - с) * 2 + б % 13;
    }
    вернуть (с + д * 5) & 1048575;
}

функция дробь_«н»(дробное х, целое шаги): дробное {
    дробное у = х * 0.5 + 1.25;
    дробное[4] веса = [0.5, 1.5, 2.5, «в»];
    целое к = 0;
    пока (к < шаги) {
        у = у * 0.75 + веса[к % 4] / (у + 1.0);
        веса[к % 4] = веса[к % 4] * 0.5 + 0.125;
        если (у > 100.0) {
            у = у / 3.0;
        }
        к = к + 1;
    }
    вернуть у + дробное(лист_«н»(к, шаги)) / 1000.0;
}

функция ветви_«н»(целое код, верно флаг): целое
    целое итог = код % 97;
    если (флаг и итог > 10)
        итог = итог * 2 + «к»;
    иначе если (не флаг или итог == 0)
        итог = итог + 7;
    иначе
        итог = итог - 1;
    конец
    целое шаг = 0;
    пока (шаг < 3)
        итог = итог + шаг * «к»;
        шаг = шаг + 1;
    конец
    вернуть итог;
конец

функция счёт_«н»(целое предел): целое {
    целое[8] окно = [«о», 3, 5, 7, 11, 13, 17, 19];
    целое сумма = 0;
    целое номер = 0;
    пока (номер < предел) {
        номер = номер + 1;
        если (номер % 5 == 0) {
            продолжить;
        }
        целое ячейка = номер & 7;
        окно[ячейка] = (окно[ячейка] * 3 + сумма) & 4095;
        сумма = (сумма + лист_«н»(окно[ячейка], номер)) & 1048575;
        если (сумма > 1000000) {
            прервать;
        }
    }
    верно чётная = сумма % 2 == 0;
    дробное среднее = дробь_«н»(дробное(сумма) / 1000.0, номер % 6 + 1);
    вернуть (сумма + целое(среднее * 100.0) + ветви_«н»(сумма, чётная) + лист_«п»(окно[«о»], предел)) & 1048575;
}

)";

// The same group in C: statement for statement, so that the two compilers get the same work.
constexpr std::string_view группа_c = R"(// Группа «н»: ветвления над целыми, дробный цикл, окно из массива.
int64_t лист_«н»(int64_t а, int64_t б) {
    int64_t с = (а * 3 + б * «к») & 65535;
    int64_t д = (а ^ б) + (с >> 2);
    if (с > д) {
        с = (с - д) % 1000;
    } else if (с == д) {
        с = с + а / ((б & 7) + 1);
    } else {
        с = (д - с) * 2 + б % 13;
    }
    return (с + д * 5) & 1048575;
}

double дробь_«н»(double х, int64_t шаги) {
    double у = х * 0.5 + 1.25;
    double веса[4] = {0.5, 1.5, 2.5, «в»};
    int64_t к = 0;
    while (к < шаги) {
        у = у * 0.75 + веса[к % 4] / (у + 1.0);
        веса[к % 4] = веса[к % 4] * 0.5 + 0.125;
        if (у > 100.0) {
            у = у / 3.0;
        }
        к = к + 1;
    }
    return у + (double)лист_«н»(к, шаги) / 1000.0;
}

int64_t ветви_«н»(int64_t код, bool флаг) {
    int64_t итог = код % 97;
    if (флаг && итог > 10) {
        итог = итог * 2 + «к»;
    } else if (!флаг || итог == 0) {
        итог = итог + 7;
    } else {
        итог = итог - 1;
    }
    int64_t шаг = 0;
    while (шаг < 3) {
        итог = итог + шаг * «к»;
        шаг = шаг + 1;
    }
    return итог;
}

int64_t счёт_«н»(int64_t предел) {
    int64_t окно[8] = {«о», 3, 5, 7, 11, 13, 17, 19};
    int64_t сумма = 0;
    int64_t номер = 0;
    while (номер < предел) {
        номер = номер + 1;
        if (номер % 5 == 0) {
            continue;
        }
        int64_t ячейка = номер & 7;
        окно[ячейка] = (окно[ячейка] * 3 + сумма) & 4095;
        сумма = (сумма + лист_«н»(окно[ячейка], номер)) & 1048575;
        if (сумма > 1000000) {
            break;
        }
    }
    bool чётная = сумма % 2 == 0;
    double среднее = дробь_«н»((double)сумма / 1000.0, номер % 6 + 1);
    return (сумма + (int64_t)(среднее * 100.0) + ветви_«н»(сумма, чётная) + лист_«п»(окно[«о»], предел)) & 1048575;
}

)";

constexpr int функций_в_группе = 4;

// The entry: two statements per group, then the checksums.
constexpr std::string_view начало_главной_плома = R"(функция главная() {
    целое итог = 0;
    дробное хвост = 0.0;
)";
constexpr std::string_view вызовы_плома = R"(    итог = (итог * 31 + счёт_«н»(«предел»)) & 1048575;
    хвост = хвост * 0.5 + дробь_«н»(дробное(итог & 1023) / 1000.0, 2);
)";
constexpr std::string_view конец_главной_плома = R"(    вывести(итог);
    вывести(хвост);
}
)";

constexpr std::string_view начало_c = R"(// Двойник программы на Пломе: те же функции на C.
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

)";
constexpr std::string_view начало_главной_c = R"(int main(void) {
    int64_t итог = 0;
    double хвост = 0.0;
)";
constexpr std::string_view вызовы_c = R"(    итог = (итог * 31 + счёт_«н»(«предел»)) & 1048575;
    хвост = хвост * 0.5 + дробь_«н»((double)(итог & 1023) / 1000.0, 2);
)";
// `вывести` prints integers with "%lld\n" and floating values with "%f\n".
constexpr std::string_view конец_главной_c = R"(    printf("%lld\n", (long long)итог);
    printf("%f\n", хвост);
    return 0;
}
)";

struct Программа {
    std::string плома, c;
    std::size_t строк_плома = 0, строк_c = 0, групп = 0;
};

// Groups are added until the Плома text, its entry included, has at least `строк` lines.
Программа создать_программу(std::size_t строк) {
    Программа п;
    п.c = начало_c;
    std::string главная_плома(начало_главной_плома), главная_c(начало_главной_c);
    const std::size_t строк_вокруг = замеры::число_строк(начало_главной_плома) + замеры::число_строк(конец_главной_плома);
    const std::size_t строк_на_вызовы = замеры::число_строк(вызовы_плома);
    std::size_t строк_групп = 0;
    for (std::size_t номер = 0; строк_групп + строк_вокруг + номер * строк_на_вызовы < строк; ++номер) {
        const std::vector<std::pair<std::string_view, std::string>> замены = {
            {"«н»", std::to_string(номер)},
            {"«п»", std::to_string(номер == 0 ? 0 : номер - 1)},
            {"«к»", std::to_string(номер % 89 + 2)},
            {"«в»", std::to_string(номер % 10) + ".25"},
            {"«о»", std::to_string(номер % 8)},
            {"«предел»", std::to_string(номер % 7 + 10)},
        };
        std::string группа = замеры::подставить(группа_плома, замены);
        строк_групп += замеры::число_строк(группа);
        п.плома += группа;
        п.c += замеры::подставить(группа_c, замены);
        главная_плома += замеры::подставить(вызовы_плома, замены);
        главная_c += замеры::подставить(вызовы_c, замены);
        ++п.групп;
    }
    п.плома += главная_плома;
    п.плома += конец_главной_плома;
    п.c += главная_c;
    п.c += конец_главной_c;
    п.строк_плома = замеры::число_строк(п.плома);
    п.строк_c = замеры::число_строк(п.c);
    return п;
}

struct Компилятор {
    const char* название;
    std::vector<std::string> команда;  // run in the size's folder
};

struct Размер {
    fs::path папка;
    Программа описание;  // texts dropped once written
    Сравнение сравнение;  // by compiler
};

// The first lines of a compiler's messages: enough to see what failed without drowning the table.
void напечатать_сбой(const char* название, const Размер& размер, const Исход& исход, const fs::path& вывод,
                     const fs::path& ошибки) {
    std::printf("%s на %zu строк: сборка не удалась (%s)\n", название, размер.описание.строк_плома,
                исход.что_случилось.c_str());
    std::istringstream сообщения(прочитать(ошибки) + прочитать(вывод));
    std::string строка;
    for (int i = 0; i < 20 && std::getline(сообщения, строка); ++i) std::printf("    %s\n", строка.c_str());
}

// Runs both executables once and compares what they print and how they end.
void сверить(const Размер& размер) {
    const fs::path& п = размер.папка;
    const Исход плома = выполнить({"./программа"}, п, {}, п / "вывод_пломы.txt", п / "ошибки_пломы.txt");
    const Исход си = выполнить({"./программа_си"}, п, {}, п / "вывод_c.txt", п / "ошибки_c.txt");
    const std::string вывод_пломы = прочитать(п / "вывод_пломы.txt"), вывод_c = прочитать(п / "вывод_c.txt");
    if (плома.удался && си.удался && вывод_пломы == вывод_c) {
        std::string первая = вывод_c.substr(0, вывод_c.find('\n'));
        std::printf("сверка на %zu строк: выводы совпадают (итог %s)\n", размер.описание.строк_плома, первая.c_str());
        return;
    }
    std::printf("ПРЕДУПРЕЖДЕНИЕ: сверка на %zu строк: программы разошлись\n", размер.описание.строк_плома);
    std::printf("  Плома (%s):\n%s", плома.что_случилось.c_str(), вывод_пломы.c_str());
    std::printf("  C (%s):\n%s", си.что_случилось.c_str(), вывод_c.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t строк = 100000;
    int повторов = 5;
    std::optional<fs::path> запустить;
    bool сверять = false;
    int позиционных = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view аргумент = argv[i];
        if (аргумент == "--запустить" && i + 1 < argc) {
            запустить = argv[++i];
        } else if (аргумент == "--сверить") {
            сверять = true;
        } else if (позиционных == 0 && !аргумент.starts_with("-")) {
            строк = std::max<std::size_t>(1, std::strtoull(argv[i], nullptr, 10));
            ++позиционных;
        } else if (позиционных == 1 && !аргумент.starts_with("-")) {
            повторов = std::max(1, std::atoi(argv[i]));
            ++позиционных;
        } else {
            std::fprintf(stderr, "Использование: %s [строк=100000] [повторов=5] [--запустить ПУТЬ] [--сверить]\n", argv[0]);
            return 2;
        }
    }
    запустить = найти_запустить(запустить, true);
    if (!запустить) return 2;
    const std::optional<fs::path> папка = временная_папка("ploma_bench_build");
    if (!папка) return 1;
    std::error_code ошибка;
    const fs::path общая_папка = *папка;
    std::vector<Размер> размеры;
    for (const std::size_t строк_размера : {строк, 2 * строк}) {
        Размер размер;
        размер.папка = общая_папка / std::to_string(строк_размера);
        fs::create_directory(размер.папка);
        размер.описание = создать_программу(строк_размера);
        if (!записать(размер.папка / "программа.код", размер.описание.плома) ||
            !записать(размер.папка / "программа.c", размер.описание.c)) {
            std::fprintf(stderr, "не удалось записать программы в %s\n", размер.папка.c_str());
            return 1;
        }
        std::printf("программа на %zu строк: %zu групп, %zu функций, %.1f МБ Пломы; двойник на C: %zu строк, %.1f МБ\n",
                    размер.описание.строк_плома, размер.описание.групп, размер.описание.групп * функций_в_группе + 1,
                    размер.описание.плома.size() / 1e6, размер.описание.строк_c, размер.описание.c.size() / 1e6);
        размер.описание.плома = {};
        размер.описание.c = {};
        размеры.push_back(std::move(размер));
    }
    std::fflush(stdout);

    const Компилятор компиляторы[2] = {
        {"запустить --только-собрать", {запустить->string(), "--только-собрать", "программа.код"}},
        {"clang -O0 (с линковкой)", {"clang", "-O0", "программа.c", "-o", "программа_си"}},
    };
    std::vector<Сравнение*> сравнения;
    for (Размер& размер : размеры) сравнения.push_back(&размер.сравнение);
    const int кругов = чередовать(сравнения, {повторов, 3 * повторов}, [&](std::size_t номер, int к) -> std::optional<Исход> {
        const Размер& размер = размеры[номер];
        const fs::path вывод = размер.папка / "вывод_сборки.txt", ошибки = размер.папка / "ошибки_сборки.txt";
        const Исход исход = выполнить(компиляторы[к].команда, размер.папка, {}, вывод, ошибки);
        if (!исход.удался) {
            напечатать_сбой(компиляторы[к].название, размер, исход, вывод, ошибки);
            return std::nullopt;
        }
        return исход;
    });

    bool всё_собрано = true;
    for (const Размер& размер : размеры) {
        const Сравнение& с = размер.сравнение;
        std::printf("%zu строк: лучшее время процессора из %zu прогонов (медиана и худшее от лучшего) | лучшее стены\n",
                    размер.описание.строк_плома, с.стороны[0].размер());
        if (с.сломано) {
            std::printf("  —\n");
            всё_собрано = false;
            continue;
        }
        for (int к = 0; к < 2; ++к)
            std::printf("  %s %s | %8.3f с\n", столбец(компиляторы[к].название, 34).c_str(),
                        столбец(с.стороны[к].разброс(), 56).c_str(), с.стены[к].лучшее());
        std::printf("  %s %8.2f %s | %8.2f\n", столбец("Плома / clang", 34).c_str(), с.отношение(),
                    std::string(47, ' ').c_str(), с.стены[0].лучшее() / с.стены[1].лучшее());
    }
    std::printf("(понадобилось до %d прогонов из %d–%d)\n", кругов, повторов, 3 * повторов);
    const Размер& малый = размеры[0];
    const Размер& большой = размеры[1];
    std::printf("рост при удвоении по времени процессора (строк больше в %.3f раза):\n",
                static_cast<double>(большой.описание.строк_плома) / малый.описание.строк_плома);
    for (int к = 0; к < 2 && !малый.сравнение.сломано && !большой.сравнение.сломано; ++к)
        std::printf("  %s %8.2f\n", столбец(компиляторы[к].название, 34).c_str(),
                    большой.сравнение.стороны[к].лучшее() / малый.сравнение.стороны[к].лучшее());
    if (сверять) {
        for (const Размер& размер : размеры) {
            if (!размер.сравнение.сломано) сверить(размер);
        }
    }
    fs::remove_all(общая_папка, ошибка);
    return всё_собрано ? 0 : 1;
}
