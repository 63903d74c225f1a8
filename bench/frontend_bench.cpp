// Front-end throughput and memory: lexing, parsing (with the index-rewrite pass) and semantic
// analysis of a generated program of realistic shape (frontend_program.h), at a given size and at
// twice that size, against `clang -fsyntax-only` on the program's twin in C.
// The generated program must pass analysis: a failure ends the benchmark with the message.
//
// Files are lexed and parsed one at a time as module loading does (each file's tokens dropped after
// its parse, the trees kept, the imports dropped, every declaration filed with its module prefix and
// every module's names listed); the whole program is then analysed once, as the driver does.
// Phases are two tables: per-file phases run in order on each file, whole-program phases then run
// once on everything the per-file ones left. Each phase is timed in processor time, best of all
// runs, and also in the first run of each process, which faults in the memory it fills (where page
// faults are slow, as under some hypervisors, that is most of its time; the later runs reuse the
// memory the first one freed). Each size runs in child processes of its own, so the peak memory
// reported is that size's alone, and the two sizes take turns, so that a busy spell of the machine
// does not fall on one of them only; the parent prints lines/s per phase and in total, peak memory,
// and the ratios at the doubled size.
//
// clang checks the twin in one process per run (all files of a split program in one command, as a
// build of the same program would), taking turns with the Плома runs; its processor time (user and
// system) and peak memory come from the kernel's accounting of the child, best of all runs. Its
// figures include starting the process and reading the files, which the in-process phases leave
// out; the whole of `запустить` is measured from outside, on files written with --записать.
//
// Usage: ploma_bench_frontend [lines] [lines per file] [runs per process] [rounds] [--clang PATH]
//                             [--без-clang] [--записать FOLDER]
//        (defaults: 200000 lines, 1000 lines per file, 3 runs, 2 rounds, clang 19 from
//        /usr/lib/llvm-19/bin/clang; lines per file at least the lines gives a single-file program;
//        --записать writes the program of the first size and its twin to FOLDER and measures nothing)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/lexer.h"
#include "parser/parser.h"
#include "frontend_program.h"
#include "parser/large_pages.h"
#include "parser/utf8.h"
#include "semantic/analyser.h"
#include "semantic/program.h"

namespace {

using namespace плома;

using замеры::ФайлПрограммы;

// What the phases hand on: each per-file phase reads what the previous ones left for that file, and
// the whole-program phases read what module loading would have collected.
struct Состояние {
    const ФайлПрограммы* файл = nullptr;
    СписокТокенов токены;
    std::vector<Объявление> программа;
    ПрефиксыМодулей префиксы;
    ТаблицаИмёнМодулей имена_модулей;
    std::optional<СемантическийАнализатор> анализатор;  // kept, as the driver keeps it for code generation
};

struct Фаза {
    const char* название;
    std::function<bool(Состояние&)> выполнить;  // false with a message printed on failure
};

const std::vector<Фаза>& фазы_файла() {
    static const std::vector<Фаза> список = {
        {"лексер",
         [](Состояние& с) {
             // One pass validates and decodes, as the driver reads a source file.
             auto символы = декодировать_utf8(с.файл->текст);
             if (!символы) {
                 std::fprintf(stderr, "ошибка: текст не в UTF-8\n");
                 return false;
             }
             auto токены = лексический_анализ_символов(std::move(*символы));
             if (!токены) {
                 std::fprintf(stderr, "ошибка лексера: %s\n", токены.ошибка().сообщение.c_str());
                 return false;
             }
             с.токены = std::move(токены).значение();
             return true;
         }},
        {"парсер и переписывание индексов",
         [](Состояние& с) {
             Парсер парсер(std::move(с.токены));
             auto объявления = разобрать_программу(парсер);
             if (!объявления) {
                 std::fprintf(stderr, "ошибка парсера на строке %llu: %s\n",
                              static_cast<unsigned long long>(объявления.ошибка().строка),
                              объявления.ошибка().сообщение.c_str());
                 return false;
             }
             // Filed as module loading files them; the imports themselves are not declarations.
             const std::optional<std::string>& префикс = с.файл->префикс;
             for (Объявление& объявление : *объявления) {
                 if (std::holds_alternative<Объявление::Подключение>(объявление.вид)) continue;
                 if (префикс) {
                     if (const auto* структура = std::get_if<ОбъявлениеСтруктуры>(&объявление.вид)) {
                         с.имена_модулей[*префикс].добавить(структура->имя);
                     } else if (const auto* функция = std::get_if<ОбъявлениеФункции>(&объявление.вид)) {
                         с.имена_модулей[*префикс].добавить(функция->имя);
                     }
                 }
                 с.префиксы.push_back(префикс);
                 с.программа.push_back(std::move(объявление));
             }
             return true;
         }},
    };
    return список;
}

const std::vector<Фаза>& фазы_программы() {
    static const std::vector<Фаза> список = {
        {"семантический анализ",
         [](Состояние& с) {
             с.анализатор = новый_анализатор();
             const ИтогПроверки итог = анализировать_программу(*с.анализатор, с.программа, std::move(с.имена_модулей), с.префиксы);
             if (!итог) {
                 std::fprintf(stderr, "ошибка семантического анализа на строке %llu: %s\n",
                              static_cast<unsigned long long>(итог.ошибка().строка.value_or(0)),
                              итог.ошибка().сообщение.c_str());
                 return false;
             }
             return true;
         }},
    };
    return список;
}

// Processor time of the process (user and system, all threads): "on one core", and without the
// spells in which the process waits while others run.
double процессорное_время() {
    timespec т{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &т);
    return т.tv_sec + т.tv_nsec * 1e-9;
}

std::vector<const Фаза*> все_фазы() {
    std::vector<const Фаза*> все;
    for (const Фаза& фаза : фазы_файла()) все.push_back(&фаза);
    for (const Фаза& фаза : фазы_программы()) все.push_back(&фаза);
    return все;
}

// What one size measured: plain numbers, so that a child can hand them to the parent whole.
struct Замер {
    static constexpr std::size_t наибольшее_число_фаз = 8;
    double время[наибольшее_число_фаз] = {};  // best of the repetitions, by phase
    double первое_время[наибольшее_число_фаз] = {};  // of the first repetition in a fresh process
    double строк = 0, файлов = 0, байт = 0, пиковая_память = 0, экземпляров = 0, решений = 0;
};

bool замерить(const Фаза& фаза, Состояние& состояние, double& время) {
    const double начало = процессорное_время();
    const bool удалось = фаза.выполнить(состояние);
    время += процессорное_время() - начало;
    return удалось;
}

// Runs every phase `повторов` times on a program of the given size; nothing on a failure.
std::optional<Замер> измерить(std::size_t строк, std::size_t строк_в_файле, int повторов) {
    посоветовать_большие_страницы_куче();  // as module loading does
    const std::vector<ФайлПрограммы> файлы =
        замеры::создать_программу_фронтенда(строк, строк_в_файле, false).плома;
    Замер замер;
    замер.файлов = static_cast<double>(файлы.size());
    for (const ФайлПрограммы& файл : файлы) {
        замер.строк += static_cast<double>(файл.строк);
        замер.байт += static_cast<double>(файл.текст.size());
    }
    const std::vector<const Фаза*> все = все_фазы();
    const std::size_t файловых = фазы_файла().size();
    std::fill(std::begin(замер.время), std::end(замер.время), 1e300);
    for (int повтор = 0; повтор < повторов; ++повтор) {
        double время[Замер::наибольшее_число_фаз] = {};
        Состояние состояние;
        for (const ФайлПрограммы& файл : файлы) {
            состояние.файл = &файл;
            for (std::size_t i = 0; i < файловых; ++i) {
                if (!замерить(*все[i], состояние, время[i])) return std::nullopt;
            }
        }
        for (std::size_t i = файловых; i < все.size(); ++i) {
            if (!замерить(*все[i], состояние, время[i])) return std::nullopt;
        }
        for (std::size_t i = 0; i < все.size(); ++i) {
            замер.время[i] = std::min(замер.время[i], время[i]);
            if (повтор == 0) замер.первое_время[i] = время[i];
        }
        const СемантическийАнализатор& а = *состояние.анализатор;
        замер.экземпляров =
            static_cast<double>(а.экземпляры_функций.size() + а.экземпляры_методов.size() + а.экземпляры_структур.size());
        замер.решений = static_cast<double>(а.решения.size());
    }
    rusage использование{};
    getrusage(RUSAGE_SELF, &использование);
    замер.пиковая_память = использование.ru_maxrss / 1024.0;
    return замер;
}

// One size in a child process of its own, so that the peak memory is that size's alone; the child
// hands its figures back through a pipe.
std::optional<Замер> измерить_отдельно(std::size_t строк, std::size_t строк_в_файле, int повторов) {
    int труба[2];
    if (pipe(труба) != 0) return измерить(строк, строк_в_файле, повторов);
    const pid_t потомок = fork();
    if (потомок < 0) {
        close(труба[0]);
        close(труба[1]);
        return измерить(строк, строк_в_файле, повторов);
    }
    if (потомок == 0) {
        close(труба[0]);
        const std::optional<Замер> замер = измерить(строк, строк_в_файле, повторов);
        _exit(замер && write(труба[1], &*замер, sizeof(Замер)) == static_cast<ssize_t>(sizeof(Замер)) ? 0 : 1);
    }
    close(труба[1]);
    Замер замер;
    const bool прочитано = read(труба[0], &замер, sizeof замер) == static_cast<ssize_t>(sizeof замер);
    close(труба[0]);
    int состояние = 0;
    waitpid(потомок, &состояние, 0);
    if (!прочитано || !WIFEXITED(состояние) || WEXITSTATUS(состояние) != 0) return std::nullopt;
    return замер;
}

// The name padded to a column width in characters (printf pads bytes).
std::string столбец(std::string_view название) {
    constexpr std::size_t ширина = 32;
    const std::size_t символов = декодировать_utf8_с_заменой(название).size();
    return std::string(название) + std::string(ширина > символов ? ширина - символов : 1, ' ');
}

// Row names of the tables printed: the phases, then the total.
std::vector<std::string_view> строки_таблицы() {
    std::vector<std::string_view> строки;
    for (const Фаза* фаза : все_фазы()) строки.push_back(фаза->название);
    строки.push_back("всего");
    return строки;
}

// The times of the phases, then their sum.
std::vector<double> времена(const Замер& замер, bool первые = false) {
    const double* const время = первые ? замер.первое_время : замер.время;
    std::vector<double> итог(время, время + все_фазы().size());
    итог.push_back(std::accumulate(итог.begin(), итог.end(), 0.0));
    return итог;
}

void напечатать(const Замер& замер) {
    std::printf("строк: %.0f в %.0f файлах, %.1f МБ текста; анализ прошёл: %.0f экземпляров обобщений, %.0f решений\n",
                замер.строк, замер.файлов, замер.байт / 1e6, замер.экземпляров, замер.решений);
    const std::vector<std::string_view> строки = строки_таблицы();
    const std::vector<double> время = времена(замер), первые = времена(замер, true);
    std::printf("  %s    лучший%22sпервый прогон\n", столбец("").c_str(), "");
    for (std::size_t i = 0; i < строки.size(); ++i) {
        std::printf("  %s %8.3f с  %12.0f строк/с  %8.3f с\n", столбец(строки[i]).c_str(), время[i],
                    замер.строк / время[i], первые[i]);
    }
    std::printf("  %s %8.1f МБ\n", столбец("пиковая память").c_str(), замер.пиковая_память);
}

// Time at the doubled size over time at the first: 2.00 is linear.
void напечатать_рост(const Замер& малая, const Замер& большая) {
    std::printf("рост при удвоении (во сколько раз больше; строк больше в %.3f раза):\n", большая.строк / малая.строк);
    const std::vector<std::string_view> строки = строки_таблицы();
    const std::vector<double> м = времена(малая), б = времена(большая);
    for (std::size_t i = 0; i < строки.size(); ++i) std::printf("  %s %6.2f\n", столбец(строки[i]).c_str(), б[i] / м[i]);
    std::printf("  %s %6.2f\n", столбец("пиковая память").c_str(), большая.пиковая_память / малая.пиковая_память);
}

void оставить_лучшее(std::optional<Замер>& лучший, const Замер& новый) {
    if (!лучший) {
        лучший = новый;
        return;
    }
    for (std::size_t i = 0; i < Замер::наибольшее_число_фаз; ++i) {
        лучший->время[i] = std::min(лучший->время[i], новый.время[i]);
        лучший->первое_время[i] = std::min(лучший->первое_время[i], новый.первое_время[i]);
    }
    лучший->пиковая_память = std::min(лучший->пиковая_память, новый.пиковая_память);
}

namespace fs = std::filesystem;

bool записать_файлы(const fs::path& папка, const std::vector<ФайлПрограммы>& файлы) {
    std::error_code ошибка;
    fs::create_directories(папка, ошибка);
    for (const ФайлПрограммы& файл : файлы) {
        std::ofstream поток(папка / файл.имя, std::ios::binary);
        поток << файл.текст;
        if (!поток.flush()) {
            std::fprintf(stderr, "не удалось записать %s\n", (папка / файл.имя).c_str());
            return false;
        }
    }
    return true;
}

// The twin of one size, written once to its folder; the C files come first in the list.
struct ДвойникНаC {
    fs::path папка;
    std::vector<std::string> файлы_c;
    double строк = 0, байт = 0;
    double время = 1e300, пиковая_память = 1e300;  // best of the runs
};

std::optional<ДвойникНаC> записать_двойника(const fs::path& папка, std::size_t строк, std::size_t строк_в_файле) {
    const замеры::ПрограммаФронтенда программа = замеры::создать_программу_фронтенда(строк, строк_в_файле, true);
    if (!записать_файлы(папка, программа.c)) return std::nullopt;
    ДвойникНаC двойник;
    двойник.папка = папка;
    for (const ФайлПрограммы& файл : программа.c) {
        if (файл.имя.ends_with(".c")) двойник.файлы_c.push_back(файл.имя);
        двойник.строк += static_cast<double>(файл.строк);
        двойник.байт += static_cast<double>(файл.текст.size());
    }
    return двойник;
}

// One `clang -fsyntax-only` over the twin in its folder; its messages go to a file there. False with
// the messages printed when it fails.
bool замерить_clang(const std::string& clang, ДвойникНаC& двойник) {
    std::vector<std::string> команда = {clang, "-fsyntax-only", "-std=c17", "-Wall"};
    команда.insert(команда.end(), двойник.файлы_c.begin(), двойник.файлы_c.end());
    std::vector<char*> аргументы;
    for (std::string& аргумент : команда) аргументы.push_back(аргумент.data());
    аргументы.push_back(nullptr);
    const fs::path сообщения = двойник.папка / "сообщения_clang.txt";
    const pid_t потомок = fork();
    if (потомок < 0) return false;
    if (потомок == 0) {
        const int файл = open(сообщения.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (файл < 0 || dup2(файл, 1) < 0 || dup2(файл, 2) < 0 || chdir(двойник.папка.c_str()) != 0) _exit(126);
        execv(аргументы[0], аргументы.data());
        std::fprintf(stderr, "не удалось запустить %s: %s\n", аргументы[0], std::strerror(errno));
        _exit(127);
    }
    int состояние = 0;
    rusage использование{};
    while (wait4(потомок, &состояние, 0, &использование) < 0 && errno == EINTR) {
    }
    std::ifstream поток(сообщения);
    const std::string вывод((std::istreambuf_iterator<char>(поток)), std::istreambuf_iterator<char>());
    if (!WIFEXITED(состояние) || WEXITSTATUS(состояние) != 0 || !вывод.empty()) {
        std::fprintf(stderr, "clang на двойнике в %s: %s\n%.2000s\n", двойник.папка.c_str(),
                     WIFEXITED(состояние) && WEXITSTATUS(состояние) == 0 ? "предупреждения" : "ошибка", вывод.c_str());
        return false;
    }
    const double время = использование.ru_utime.tv_sec + использование.ru_utime.tv_usec * 1e-6 +
                         использование.ru_stime.tv_sec + использование.ru_stime.tv_usec * 1e-6;
    двойник.время = std::min(двойник.время, время);
    двойник.пиковая_память = std::min(двойник.пиковая_память, использование.ru_maxrss / 1024.0);
    return true;
}

// Ours in a fresh process (its first run, which faults its memory in as clang's one run does) and at
// best (memory already faulted in by the runs before).
void напечатать_сравнение(const Замер& плома, const ДвойникНаC& двойник) {
    const double первый = времена(плома, true).back(), лучший = времена(плома).back();
    std::printf("clang -fsyntax-only на двойнике: %.0f строк в %zu файлах C, %.1f МБ; Плома: %.0f строк в %.0f файлах\n",
                двойник.строк, двойник.файлы_c.size(), двойник.байт / 1e6, плома.строк, плома.файлов);
    std::printf("  %s %8.3f с  %8.1f МБ\n", столбец("clang").c_str(), двойник.время, двойник.пиковая_память);
    std::printf("  %s %8.3f с  %8.1f МБ\n", столбец("Плома, первый прогон").c_str(), первый, плома.пиковая_память);
    std::printf("  %s %8.3f с\n", столбец("Плома, лучший").c_str(), лучший);
    std::printf("  %s %8.2f   %8.2f\n", столбец("Плома (первый) / clang").c_str(), первый / двойник.время,
                плома.пиковая_память / двойник.пиковая_память);
    std::printf("  %s %8.2f\n", столбец("Плома (лучший) / clang").c_str(), лучший / двойник.время);
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t строк = 200000, строк_в_файле = 1000;
    int повторов = 3, кругов = 2;
    std::string clang = "/usr/lib/llvm-19/bin/clang";
    bool с_clang = true;
    std::optional<fs::path> папка_для_записи;
    int позиционных = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view аргумент = argv[i];
        if (аргумент == "--clang" && i + 1 < argc) {
            clang = argv[++i];
        } else if (аргумент == "--без-clang") {
            с_clang = false;
        } else if (аргумент == "--записать" && i + 1 < argc) {
            папка_для_записи = argv[++i];
        } else if (!аргумент.starts_with("-") && позиционных < 4) {
            const unsigned long long число = std::strtoull(argv[i], nullptr, 10);
            switch (позиционных++) {
                case 0: строк = число; break;
                case 1: строк_в_файле = std::max<std::size_t>(1, число); break;
                case 2: повторов = std::max(1, static_cast<int>(число)); break;
                default: кругов = std::max(1, static_cast<int>(число)); break;
            }
        } else {
            std::fprintf(stderr,
                         "Использование: %s [строк=200000] [строк_в_файле=1000] [повторов=3] [кругов=2] "
                         "[--clang ПУТЬ] [--без-clang] [--записать ПАПКА]\n",
                         argv[0]);
            return 2;
        }
    }
    if (все_фазы().size() > Замер::наибольшее_число_фаз) {
        std::fprintf(stderr, "фаз больше, чем вмещает замер\n");
        return 1;
    }
    if (папка_для_записи) {
        const замеры::ПрограммаФронтенда программа = замеры::создать_программу_фронтенда(строк, строк_в_файле, true);
        if (!записать_файлы(*папка_для_записи / "плома", программа.плома) ||
            !записать_файлы(*папка_для_записи / "c", программа.c))
            return 1;
        std::printf("%s/плома/главный.код: %zu файлов Пломы; %s/c: %zu файлов C\n", папка_для_записи->c_str(),
                    программа.плома.size(), папка_для_записи->c_str(), программа.c.size());
        return 0;
    }

    std::optional<fs::path> общая_папка;
    std::optional<ДвойникНаC> двойники[2];
    if (с_clang) {
        std::string шаблон = (fs::temp_directory_path() / "ploma_bench_frontend.XXXXXX").string();
        if (!mkdtemp(шаблон.data())) {
            std::fprintf(stderr, "не удалось создать временную папку: %s\n", std::strerror(errno));
            return 1;
        }
        общая_папка = шаблон;
        for (int размер = 0; размер < 2; ++размер) {
            двойники[размер] = записать_двойника(*общая_папка / std::to_string(размер), строк << размер, строк_в_файле);
            if (!двойники[размер]) return 1;
        }
    }
    // The sizes take turns, so that a busy spell of the machine does not fall on one of them only.
    std::optional<Замер> замеры[2];
    bool удалось = true;
    for (int круг = 0; круг < кругов && удалось; ++круг) {
        for (int размер = 0; размер < 2 && удалось; ++размер) {
            const std::optional<Замер> замер = измерить_отдельно(строк << размер, строк_в_файле, повторов);
            удалось = замер.has_value();
            if (замер) оставить_лучшее(замеры[размер], *замер);
            for (int повтор = 0; удалось && с_clang && повтор < повторов; ++повтор) {
                удалось = замерить_clang(clang, *двойники[размер]);
            }
        }
    }
    std::error_code ошибка;
    if (общая_папка) fs::remove_all(*общая_папка, ошибка);
    if (!удалось) return 1;
    напечатать(*замеры[0]);
    напечатать(*замеры[1]);
    напечатать_рост(*замеры[0], *замеры[1]);
    if (с_clang) {
        std::printf("сравнение с %s:\n", clang.c_str());
        for (int размер = 0; размер < 2; ++размер) напечатать_сравнение(*замеры[размер], *двойники[размер]);
    }
    return 0;
}
