// Run time of generated container code against the same work in C built with `clang -O0`.
//
// Two programs, each with a C twin that does the same steps with a small growable array and a
// dictionary of two parallel arrays searched linearly, as the built-ins are specified:
// - lists: append N integers, read them all back by index, take a 64-element queue through N items
//   (append at the end, remove at 0), then remove every element from the end;
// - word count: the words of a generated text, one per line on standard input, counted in a
//   Словарь из текст и целое (one search to read the count, one to put it back; a new word's text
//   copied in), at a number of distinct words and at twice that number, to show how the linear
//   search grows.
// Both programs print checksums, which must agree. Each program is built once and the two of a pair
// run in turns, at least the given number of times and up to three times as many, until a few runs
// have met the best again; the best processor time of each counts, printed with the median and the
// worst beside it and how many runs fell in each mode when there are two.
//
// Usage: ploma_bench_containers [элементов=2000000] [слов=100000] [различных=1000] [повторов=10]
//                               [--запустить PATH]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "process.h"
#include "program_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace плома;
using namespace плома::замеры;

constexpr std::string_view списки_плома = R"(// Список: добавление, чтение по индексу, очередь, удаление с конца.
функция главная() {
    Список из целое ч = Список из целое();
    целое к = 0;
    пока (к < «n») {
        ч.добавить(к * 3 + 1);
        к = к + 1;
    }
    целое сумма = 0;
    к = 0;
    пока (к < ч.размер()) {
        сумма = (сумма + ч.получить(к)) % 1000000007;
        к = к + 1;
    }
    Список из целое очередь = Список из целое();
    к = 0;
    пока (к < «n») {
        очередь.добавить(к);
        если (очередь.размер() > 64) {
            сумма = (сумма * 7 + очередь.получить(0)) % 1000000007;
            очередь.удалить(0);
        }
        к = к + 1;
    }
    пока (ч.размер() > 0) {
        сумма = (сумма * 31 + ч.получить(ч.размер() - 1)) % 1000000007;
        ч.удалить(ч.размер() - 1);
    }
    вывести(сумма);
    очередь.освободить();
    ч.освободить();
}
)";

constexpr std::string_view списки_c = R"(// Список: добавление, чтение по индексу, очередь, удаление с конца.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    int64_t резерв, размер, вместимость;
    int64_t *данные;
} список;

static список *новый_список(void) {
    список *с = malloc(sizeof(список));
    с->резерв = 1;
    с->размер = 0;
    с->вместимость = 0;
    с->данные = NULL;
    return с;
}

static void проверить(const список *с, int64_t индекс) {
    if ((uint64_t)индекс >= (uint64_t)с->размер) {
        fprintf(stderr, "индекс %lld вне границ списка длины %lld\n", (long long)индекс, (long long)с->размер);
        exit(1);
    }
}

static void добавить(список *с, int64_t значение) {
    if (с->размер == с->вместимость) {
        int64_t новая = с->вместимость == 0 ? 4 : с->вместимость * 2;
        int64_t *данные = malloc(новая * sizeof(int64_t));
        if (с->данные) {
            memcpy(данные, с->данные, с->вместимость * sizeof(int64_t));
            free(с->данные);
        }
        с->вместимость = новая;
        с->данные = данные;
    }
    с->данные[с->размер++] = значение;
}

static int64_t получить(const список *с, int64_t индекс) {
    проверить(с, индекс);
    return с->данные[индекс];
}

static void удалить(список *с, int64_t индекс) {
    проверить(с, индекс);
    memmove(с->данные + индекс, с->данные + индекс + 1, (с->размер - индекс - 1) * sizeof(int64_t));
    с->размер--;
}

static void освободить(список *с) {
    free(с->данные);
    free(с);
}

int main(void) {
    список *ч = новый_список();
    int64_t к = 0;
    while (к < «n») {
        добавить(ч, к * 3 + 1);
        к = к + 1;
    }
    int64_t сумма = 0;
    к = 0;
    while (к < ч->размер) {
        сумма = (сумма + получить(ч, к)) % 1000000007;
        к = к + 1;
    }
    список *очередь = новый_список();
    к = 0;
    while (к < «n») {
        добавить(очередь, к);
        if (очередь->размер > 64) {
            сумма = (сумма * 7 + получить(очередь, 0)) % 1000000007;
            удалить(очередь, 0);
        }
        к = к + 1;
    }
    while (ч->размер > 0) {
        сумма = (сумма * 31 + получить(ч, ч->размер - 1)) % 1000000007;
        удалить(ч, ч->размер - 1);
    }
    printf("%lld\n", (long long)сумма);
    освободить(очередь);
    освободить(ч);
    return 0;
}
)";

constexpr std::string_view слова_плома = R"(// Подсчёт слов со стандартного ввода, по слову в строке.
функция главная() {
    Словарь из текст и целое счёт = Словарь из текст и целое();
    целое слов = 0;
    пока (да) {
        строка = прочитать_строку();
        если (не строка.успешно) {
            прервать;
        }
        текст слово = строка.значение;
        есть = счёт.получить(слово);
        если (есть.успешно) {
            счёт.положить(слово, есть.значение + 1);
        } иначе {
            счёт.положить(слово, 1);
        }
        слов = слов + 1;
    }
    целое сумма = 0;
    целое п = 0;
    пока (п < счёт.размер()) {
        сумма = (сумма * 31 + счёт.значение_по_индексу(п) * (длина(счёт.ключ_по_индексу(п)) + 1)) % 1000000007;
        п = п + 1;
    }
    вывести(слов);
    вывести(счёт.размер());
    вывести(сумма);
    счёт.освободить();
}
)";

constexpr std::string_view слова_c = R"(// Подсчёт слов со стандартного ввода, по слову в строке.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    int64_t резерв, размер, вместимость;
    char **ключи;
    int64_t *значения;
} словарь;

static словарь *новый_словарь(void) {
    словарь *с = malloc(sizeof(словарь));
    с->резерв = 1;
    с->размер = 0;
    с->вместимость = 0;
    с->ключи = NULL;
    с->значения = NULL;
    return с;
}

static int64_t найти(const словарь *с, const char *ключ) {
    for (int64_t и = 0; и < с->размер; и++)
        if (strcmp(с->ключи[и], ключ) == 0) return и;
    return -1;
}

static void *нарастить(void *старые, int64_t размер, int64_t было, int64_t стало) {
    void *новые = malloc(стало * размер);
    if (старые) {
        memcpy(новые, старые, было * размер);
        free(старые);
    }
    return новые;
}

static void положить(словарь *с, const char *ключ, int64_t значение) {
    int64_t и = найти(с, ключ);
    if (и >= 0) {
        с->значения[и] = значение;
        return;
    }
    if (с->размер == с->вместимость) {
        int64_t новая = с->вместимость == 0 ? 4 : с->вместимость * 2;
        с->ключи = нарастить(с->ключи, sizeof(char *), с->вместимость, новая);
        с->значения = нарастить(с->значения, sizeof(int64_t), с->вместимость, новая);
        с->вместимость = новая;
    }
    с->ключи[с->размер] = strdup(ключ);
    с->значения[с->размер] = значение;
    с->размер++;
}

static int получить(const словарь *с, const char *ключ, int64_t *значение) {
    int64_t и = найти(с, ключ);
    if (и < 0) return 0;
    *значение = с->значения[и];
    return 1;
}

static void освободить(словарь *с) {
    for (int64_t и = 0; и < с->размер; и++) free(с->ключи[и]);
    free(с->ключи);
    free(с->значения);
    free(с);
}

int main(void) {
    словарь *счёт = новый_словарь();
    int64_t слов = 0;
    for (;;) {
        char *строка = malloc(1024);
        if (!fgets(строка, 1024, stdin)) {
            free(строка);
            break;
        }
        size_t длина = strlen(строка);
        if (длина > 0 && строка[длина - 1] == '\n') строка[длина - 1] = 0;
        int64_t есть;
        if (получить(счёт, строка, &есть)) {
            положить(счёт, строка, есть + 1);
        } else {
            положить(счёт, строка, 1);
        }
        слов = слов + 1;
        free(строка);
    }
    int64_t сумма = 0;
    for (int64_t п = 0; п < счёт->размер; п++)
        сумма = (сумма * 31 + счёт->значения[п] * ((int64_t)strlen(счёт->ключи[п]) + 1)) % 1000000007;
    printf("%lld\n%lld\n%lld\n", (long long)слов, (long long)счёт->размер, (long long)сумма);
    освободить(счёт);
    return 0;
}
)";

// `слов` words of `различных` distinct ones ("слово" and a number), in an order drawn by a fixed
// linear congruential generator, so every run reads the same text.
std::string создать_текст(std::size_t слов, std::size_t различных) {
    std::string текст;
    std::uint64_t состояние = 12345;
    for (std::size_t i = 0; i < слов; ++i) {
        состояние = состояние * 6364136223846793005ull + 1442695040888963407ull;
        текст += "слово";
        текст += std::to_string((состояние >> 33) % различных);
        текст += '\n';
    }
    return текст;
}

// One measured pair: a Плома program and its C twin in a folder of their own.
struct Замер {
    std::string название;
    fs::path папка;
    fs::path ввод;  // empty: none
    Сравнение сравнение;
    std::string вывод[2];
};

}  // namespace

int main(int argc, char** argv) {
    std::size_t параметры[4] = {2000000, 100000, 1000, 10};
    std::optional<fs::path> запустить;
    int позиционных = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view аргумент = argv[i];
        if (аргумент == "--запустить" && i + 1 < argc) {
            запустить = argv[++i];
        } else if (позиционных < 4 && !аргумент.starts_with("-")) {
            параметры[позиционных++] = std::max<std::size_t>(1, std::strtoull(argv[i], nullptr, 10));
        } else {
            std::fprintf(stderr,
                         "Использование: %s [элементов=2000000] [слов=100000] [различных=1000] [повторов=10] "
                         "[--запустить ПУТЬ]\n",
                         argv[0]);
            return 2;
        }
    }
    const auto [элементов, слов, различных, повторов] = параметры;
    запустить = найти_запустить(запустить);
    if (!запустить) return 2;
    const std::optional<fs::path> папка = временная_папка("ploma_bench_containers");
    if (!папка) return 1;
    std::error_code ошибка;
    const fs::path общая = *папка;
    std::vector<Замер> замеры;
    auto добавить = [&](std::string название, std::string_view плома, std::string_view си,
                        const std::vector<std::pair<std::string_view, std::string>>& замены,
                        std::optional<std::string> текст) {
        Замер замер;
        замер.название = std::move(название);
        замер.папка = общая / std::to_string(замеры.size());
        fs::create_directory(замер.папка);
        bool записано = записать(замер.папка / "программа.код", замеры::подставить(плома, замены)) &&
                        записать(замер.папка / "программа.c", замеры::подставить(си, замены));
        if (текст) {
            замер.ввод = замер.папка / "слова.txt";
            записано = записано && записать(замер.ввод, *текст);
        }
        if (!записано) {
            std::fprintf(stderr, "не удалось записать программы в %s\n", замер.папка.c_str());
            std::exit(1);
        }
        замеры.push_back(std::move(замер));
    };
    добавить("списки: " + std::to_string(элементов) + " элементов", списки_плома, списки_c,
             {{"«n»", std::to_string(элементов)}}, std::nullopt);
    for (std::size_t разных : {различных, 2 * различных})
        добавить("слова: " + std::to_string(слов) + " слов, " + std::to_string(разных) + " различных", слова_плома,
                 слова_c, {}, создать_текст(слов, разных));

    bool всё_цело = true;
    for (Замер& замер : замеры)
        if (!собрать_пару(замер.папка, замер.название.c_str(), *запустить))
            замер.сравнение.сломано = true, всё_цело = false;
    const char* const программы[2] = {"./программа", "./программа_си"};
    std::vector<Сравнение*> сравнения;
    for (Замер& замер : замеры) сравнения.push_back(&замер.сравнение);
    const int наименьшее = static_cast<int>(повторов);
    const int кругов = чередовать(сравнения, {наименьшее, 3 * наименьшее}, [&](std::size_t номер, int к) -> std::optional<Исход> {
        Замер& замер = замеры[номер];
        const fs::path вывод = замер.папка / "вывод.txt", ошибки = замер.папка / "ошибки.txt";
        const Исход исход = выполнить({программы[к]}, замер.папка, замер.ввод, вывод, ошибки);
        if (!исход.удался) {
            сообщить_о_сбое(замер.название.c_str(), программы[к], исход, ошибки);
            return std::nullopt;
        }
        замер.вывод[к] = прочитать(вывод);
        return исход;
    });

    std::printf("лучшее время процессора из %d–%d прогонов (понадобилось до %d), в скобках медиана и худшее от лучшего\n",
                наименьшее, 3 * наименьшее, кругов);
    std::printf("  %s %s | %s | отношение\n", столбец("", 40).c_str(), столбец("Плома", 56).c_str(),
                столбец("clang -O0", 56).c_str());
    for (Замер& замер : замеры) {
        const Сравнение& с = замер.сравнение;
        if (с.сломано) {
            всё_цело = false;
            std::printf("  %s —\n", столбец(замер.название, 40).c_str());
            continue;
        }
        std::printf("  %s %s | %s | %5.2f\n", столбец(замер.название, 40).c_str(), столбец(с.стороны[0].разброс(), 56).c_str(),
                    столбец(с.стороны[1].разброс(), 56).c_str(), с.отношение());
        if (замер.вывод[0] != замер.вывод[1]) {
            std::printf("  ПРЕДУПРЕЖДЕНИЕ: выводы разошлись:\n  Плома: %s  C: %s", замер.вывод[0].c_str(),
                        замер.вывод[1].c_str());
            всё_цело = false;
        }
    }
    const Сравнение& меньше = замеры[1].сравнение;
    const Сравнение& больше = замеры[2].сравнение;
    if (!меньше.сломано && !больше.сломано)
        std::printf("рост подсчёта слов при удвоении различных слов: Плома %.2f, C %.2f\n",
                    больше.стороны[0].лучшее() / меньше.стороны[0].лучшее(),
                    больше.стороны[1].лучшее() / меньше.стороны[1].лучшее());
    fs::remove_all(общая, ошибка);
    return всё_цело ? 0 : 1;
}
