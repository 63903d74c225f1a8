// Front-end throughput: a generated program of realistic shape (structures with fields and methods,
// contracts, generic functions, functions with nested conditions and loops, arithmetic and logical
// expressions, calls, indexing, interpolated texts, both the symbolic and the word syntax), split
// into files of a usual size, is lexed and parsed file by file as module loading does (the parse ends
// with the index-rewrite pass; each file's tokens are dropped after its parse, the trees are kept).
// It runs at a given size and at twice that size, each in a child process of its own so that its
// peak memory is its own, and prints lines/s per phase and in total and the peak resident memory,
// so that linear growth can be read off.
//
// Phases are two tables: per-file phases run in order on each file, whole-program phases then run
// once on everything the per-file ones left (semantic analysis belongs there).
// Usage: ploma_bench_frontend [lines] [lines per file] [repetitions]
//        (defaults: 200000 lines, 1000 lines per file, best of 3)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "parser/lexer.h"
#include "parser/parser.h"
#include "parser/utf8.h"

namespace {

using namespace плома;

struct Программа {
    std::string текст;
    std::size_t строк = 0;
};

void строка(Программа& п, const std::string& текст) {
    п.текст += текст;
    п.текст += '\n';
    ++п.строк;
}

// One group of declarations, about sixty lines, numbered so that names do not repeat.
void добавить_группу(Программа& п, int номер) {
    const std::string н = std::to_string(номер);
    строка(п, "// Группа " + н + ": точки, фигуры и подсчёты над ними.");
    строка(п, "контракт Фигура" + н + " {");
    строка(п, "    функция площадь() -> дробное;");
    строка(п, "    функция имя(): текст;");
    строка(п, "}");
    строка(п, "");
    строка(п, "структура Точка" + н + ": Фигура" + н + " {");
    строка(п, "    публично дробное х;");
    строка(п, "    публично дробное у;");
    строка(п, "    приватно слабая Точка" + н + "? сосед;");
    строка(п, "    целое[4] метки;");
    строка(п, "");
    строка(п, "    функция площадь() -> дробное {");
    строка(п, "        вернуть это.х * это.у / 2.0;");
    строка(п, "    }");
    строка(п, "");
    строка(п, "    публично функция имя(): текст {");
    строка(п, "        вернуть \"точка (${это.х}, ${это.у}) №" + н + "\";");
    строка(п, "    }");
    строка(п, "}");
    строка(п, "");
    строка(п, "функция наибольший_" + н + "<Т: Сравнимое>(Список<Т> элементы, Т начальный) -> результат<Т> {");
    строка(п, "    Т лучший = начальный;");
    строка(п, "    для каждого элемент в элементы {");
    строка(п, "        если (элемент > лучший && !(элемент == начальный)) {");
    строка(п, "            лучший = элемент;");
    строка(п, "        } иначе если (элемент < начальный) {");
    строка(п, "            продолжить;");
    строка(п, "        }");
    строка(п, "    }");
    строка(п, "    вернуть успех(лучший);");
    строка(п, "}");
    строка(п, "");
    строка(п, "функция посчитать_" + н + "(целое предел, ссылка Словарь<текст, целое> счётчики): целое {");
    строка(п, "    целое сумма = 0;");
    строка(п, "    целое[8] окно = [1, 2, 3, 4, 5, 6, 7, 8];");
    строка(п, "    Список из целых значения = Список из целое();");
    строка(п, "    целое и1 = 0;");
    строка(п, "    пока (и1 < предел) {");
    строка(п, "        сумма = сумма + окно[и1 % 8] * (и1 + " + н + ") - (сумма >> 2);");
    строка(п, "        если (сумма & 1 == 0 или сумма >= 1000) {");
    строка(п, "            значения.добавить(сумма);");
    строка(п, "            счётчики.вставить(\"шаг_$и1\", сумма | 3);");
    строка(п, "        }");
    строка(п, "        и1 = и1 + 1;");
    строка(п, "    }");
    строка(п, "    Точка" + н + " т = Точка" + н + "(1.5, дробное(сумма), неуказано, окно);");
    строка(п, "    печать(\"итог: ${сумма}, площадь: ${т.площадь()}, имя: %(т.имя())%\");");
    строка(п, "    вернуть сумма;");
    строка(п, "}");
    строка(п, "");
    строка(п, "функция проверить_" + н + "(текст строка_, целое число): верно");
    строка(п, "    неизменно целое длина = длина_текста(строка_);");
    строка(п, "    если (длина не больше число и не пусто(строка_))");
    строка(п, "        вернуть да;");
    строка(п, "    иначе если (длина == 0)");
    строка(п, "        вернуть нет;");
    строка(п, "    конец");
    строка(п, "    вернуть посчитать_" + н + "(число, счётчики_" + н + "()) != -1;");
    строка(п, "конец");
    строка(п, "");
}

// The program as files of about `строк_в_файле` lines each.
std::vector<Программа> создать_программу(std::size_t строк, std::size_t строк_в_файле) {
    std::vector<Программа> файлы;
    std::size_t всего = 0;
    for (int номер = 0; всего < строк; ++номер) {
        if (файлы.empty() || файлы.back().строк >= строк_в_файле) {
            всего += файлы.empty() ? 0 : файлы.back().строк;
            if (всего >= строк) break;
            файлы.emplace_back();
            строка(файлы.back(), "подключить стандарт.списки;");
        }
        добавить_группу(файлы.back(), номер);
    }
    return файлы;
}

// What the phases hand on: each per-file phase reads what the previous ones left for that file.
struct Состояние {
    const Программа* файл = nullptr;
    std::u32string символы;
    std::vector<ТокенСПозицией> токены;
    std::vector<Объявление> программа;  // every file's declarations, kept as module loading keeps them
};

struct Фаза {
    const char* название;
    std::function<bool(Состояние&)> выполнить;  // false with a message printed on failure
};

const std::vector<Фаза>& фазы_файла() {
    static const std::vector<Фаза> список = {
        {"лексер",
         [](Состояние& с) {
             с.символы = декодировать_utf8_с_заменой(с.файл->текст);
             Лексер лексер(с.символы);
             auto токены = лексический_анализ(лексер);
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
             for (Объявление& объявление : *объявления) с.программа.push_back(std::move(объявление));
             return true;
         }},
    };
    return список;
}

const std::vector<Фаза>& фазы_программы() {
    static const std::vector<Фаза> список = {};
    return список;
}

// Processor time of the process (user and system, all threads): "on one core", and unaffected by
// whatever else the machine runs.
double процессорное_время() {
    timespec т{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &т);
    return т.tv_sec + т.tv_nsec * 1e-9;
}

// Runs every phase `повторов` times on a program of the given size and prints the best times.
int измерить(std::size_t строк, std::size_t строк_в_файле, int повторов) {
    const std::vector<Программа> файлы = создать_программу(строк, строк_в_файле);
    std::size_t всего_строк = 0, всего_байт = 0;
    for (const Программа& файл : файлы) {
        всего_строк += файл.строк;
        всего_байт += файл.текст.size();
    }
    std::vector<const Фаза*> все;
    for (const Фаза& фаза : фазы_файла()) все.push_back(&фаза);
    for (const Фаза& фаза : фазы_программы()) все.push_back(&фаза);
    std::vector<double> лучшее(все.size(), 1e300);
    for (int повтор = 0; повтор < повторов; ++повтор) {
        std::vector<double> время(все.size(), 0.0);
        Состояние состояние;
        for (const Программа& файл : файлы) {
            состояние.файл = &файл;
            for (std::size_t i = 0; i < фазы_файла().size(); ++i) {
                const double начало = процессорное_время();
                if (!все[i]->выполнить(состояние)) return 1;
                время[i] += процессорное_время() - начало;
            }
        }
        for (std::size_t i = фазы_файла().size(); i < все.size(); ++i) {
            const double начало = процессорное_время();
            if (!все[i]->выполнить(состояние)) return 1;
            время[i] += процессорное_время() - начало;
        }
        for (std::size_t i = 0; i < все.size(); ++i) лучшее[i] = std::min(лучшее[i], время[i]);
    }
    rusage использование{};
    getrusage(RUSAGE_SELF, &использование);
    double всего = 0;
    std::printf("строк: %zu в %zu файлах, %.1f МБ текста\n", всего_строк, файлы.size(), всего_байт / 1e6);
    for (std::size_t i = 0; i < все.size(); ++i) {
        всего += лучшее[i];
        std::printf("  %-34s %8.3f с  %12.0f строк/с\n", все[i]->название, лучшее[i], всего_строк / лучшее[i]);
    }
    std::printf("  %-34s %8.3f с  %12.0f строк/с\n", "всего", всего, всего_строк / всего);
    std::printf("  пиковая память процесса: %.1f МБ\n", использование.ru_maxrss / 1024.0);
    std::fflush(stdout);
    return 0;
}

// Each size in a child process, so that the peak memory reported is that size's alone.
int измерить_отдельно(std::size_t строк, std::size_t строк_в_файле, int повторов) {
    const pid_t потомок = fork();
    if (потомок < 0) return измерить(строк, строк_в_файле, повторов);
    if (потомок == 0) _exit(измерить(строк, строк_в_файле, повторов));
    int состояние = 0;
    waitpid(потомок, &состояние, 0);
    return WIFEXITED(состояние) ? WEXITSTATUS(состояние) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t строк = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000;
    const std::size_t строк_в_файле = argc > 2 ? std::max<std::size_t>(1, std::strtoull(argv[2], nullptr, 10)) : 1000;
    const int повторов = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    if (измерить_отдельно(строк, строк_в_файле, повторов) != 0) return 1;
    return измерить_отдельно(2 * строк, строк_в_файле, повторов);
}
