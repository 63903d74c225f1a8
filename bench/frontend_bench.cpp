// Front-end throughput: lexing, parsing (with the index-rewrite pass) and semantic analysis of a
// generated program of realistic shape, at a given size and at twice that size.
//
// The program is a main file (shared generic structure and functions, the entry `главная`) and
// modules of a usual size, each importing the next. Every module is a run of numbered groups: a
// contract, a structure implementing it with a weak field, a private field and a generic method,
// functions with nested conditions and loops, arithmetic, bitwise and logical expressions, indexing,
// interpolated texts, results with `?`, contract-typed parameters, built-in calls, Список and
// Словарь, instances of the shared generics for the group's own types, calls into the previous
// group (qualified by its module when it lives in one) and one function in the word syntax.
// The generated program must pass analysis: a failure ends the benchmark with the message.
//
// Files are lexed and parsed one at a time as module loading does (each file's tokens dropped after
// its parse, the trees kept, the imports dropped, every declaration filed with its module prefix and
// every module's names listed); the whole program is then analysed once, as the driver does.
// Phases are two tables: per-file phases run in order on each file, whole-program phases then run
// once on everything the per-file ones left. Each phase is timed in processor time, best of all
// runs. Each size runs in child processes of its own, so the peak memory reported is that size's
// alone, and the two sizes take turns, so that a busy spell of the machine does not fall on one of
// them only; the parent prints lines/s per phase and in total, peak memory, and the ratios at the
// doubled size.
//
// Usage: ploma_bench_frontend [lines] [lines per file] [runs per process] [rounds]
//        (defaults: 200000 lines, 1000 lines per file, 3 runs, 2 rounds; lines per file at least
//        the lines gives a single-file program)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/lexer.h"
#include "parser/parser.h"
#include "parser/utf8.h"
#include "program_writer.h"
#include "semantic/analyser.h"
#include "semantic/program.h"

namespace {

using namespace плома;

// Shared generics and the entry.
constexpr std::string_view главный_файл = R"(// Общие обобщения и точка входа.
структура Пара<К, З> {
    К ключ;
    З значение;

    функция ключ_пары(): К {
        вернуть это.ключ;
    }
}

функция наибольший<Т>(Список<Т> элементы, Т начальный): Т {
    Т лучший = начальный;
    для каждого элемент в элементы {
        если (элемент > лучший) {
            лучший = элемент;
        }
    }
    вернуть лучший;
}

функция первый_или<Т>(Список<Т> элементы, Т запас): Т {
    если (элементы.размер() > 0) {
        вернуть элементы.получить(0);
    }
    вернуть запас;
}

функция главная() {
    Словарь<текст, целое> счётчики = Словарь<текст, целое>();
    вывести("итог: ${посчитать_0(10, счётчики)}, отчёт: ${отчёт_0()}");
}

)";

// One group of declarations; «н» is its number, «п» the previous group's, «модуль.» the previous
// group's module prefix with a point when that group lives in a module.
constexpr std::string_view группа = R"(// Группа «н»: фигуры, подсчёты и отчёты над ними.
контракт Фигура«н» {
    функция площадь(): дробное;
    функция имя(): текст;
}

структура Точка«н» : Фигура«н» {
    публично дробное х;
    публично дробное у;
    приватно целое[4] метки;
    слабая Точка«н» сосед;

    функция площадь(): дробное {
        вернуть это.х * это.у / 2.0;
    }

    публично функция имя(): текст {
        вернуть "точка (${это.х}, ${это.у}) №«н», метки: ${это.метки[0] + это.метки[3]}";
    }

    функция сдвинуть<Т>(Т шаг): Точка«н» {
        вернуть Точка«н»(это.х + дробное(шаг), это.у - дробное(шаг), это.метки, это.сосед);
    }
}

функция посчитать_«н»(целое предел, Словарь<текст, целое> счётчики): целое {
    целое сумма = 0;
    целое[8] окно = [1, 2, 3, 4, 5, 6, 7, «н»];
    Список<целое> значения = Список<целое>();
    целое и1 = 0;
    пока (и1 < предел) {
        сумма = сумма + окно[и1 % 8] * (и1 + «н») - (сумма >> 2);
        если ((сумма & 1) == 0 || сумма >= 1000) {
            значения.добавить(сумма);
            счётчики.положить("шаг_$и1", сумма | 3);
        } иначе если (сумма < 0) {
            прервать;
        }
        и1 = и1 + 1;
    }
    Точка«н» т = Точка«н»(1.5, дробное(сумма), [0, 1, 2, 3], неуказано);
    т = т.сдвинуть<целое>(2);
    вывести("итог: ${сумма}, площадь: ${т.площадь()}, имя: %(т.имя())%");
    вернуть наибольший<целое>(значения, сумма) + значения.размер();
}

функция разобрать_«н»(текст запись): результат<целое> {
    целое число = текст_в_целое(запись)?;
    если (число < 0) {
        вернуть ошибка("отрицательное число в записи '$запись'");
    }
    вернуть успех(число * «н» + абс(мин(число, 7)));
}

функция описать_«н»(Фигура«н» фигура, Список<текст> строки): текст {
    строки.добавить(фигура.имя());
    текст итог = регистр_в_верхний(фигура.имя()) + ": " + дробное_в_текст(фигура.площадь());
    для каждого строка_ в строки {
        если (содержит(строка_, "точка") && !(длина(строка_) > 80)) {
            итог = итог + "; " + строка_;
        }
    }
    вернуть итог;
}

функция отчёт_«н»(): целое {
    Пара<текст, Точка«н»> пара = Пара<текст, Точка«н»>("начало", Точка«н»(0.0, 1.0, [1, 2, 3, 4], неуказано));
    Список<Точка«н»> точки = Список<Точка«н»>();
    точки.добавить(пара.значение);
    Точка«н» первая = первый_или<Точка«н»>(точки, пара.значение);
    текст описание = описать_«н»(первая, Список<текст>());
    результат<целое> разбор = разобрать_«н»("«н»");
    если (разбор.успешно && проверить_«н»(пара.ключ_пары(), 3)) {
        вывести(описание, разбор.значение);
    }
    вернуть «модуль.»посчитать_«п»(«н», Словарь<текст, целое>()) + длина(описание);
}

функция проверить_«н»(текст строка_, целое число): верно
    неизменно целое длина_ = длина(строка_);
    если (длина_ не больше число и не содержит(строка_, "«н»"))
        вернуть да;
    иначе если (длина_ == 0)
        вернуть нет;
    конец
    вернуть посчитать_«н»(число, Словарь<текст, целое>()) != -1;
конец

)";

struct Файл {
    std::string текст;
    std::size_t строк = 0;
    std::optional<std::string> префикс;  // none for the main file
};

void дописать(Файл& файл, std::string текст) {
    файл.строк += замеры::число_строк(текст);
    файл.текст += текст;
}

std::string имя_модуля(std::size_t номер) { return "часть_" + std::to_string(номер); }

// The main file, then modules of about `строк_в_файле` lines, together at least `строк` lines.
std::vector<Файл> создать_программу(std::size_t строк, std::size_t строк_в_файле) {
    std::vector<Файл> файлы(1);
    std::size_t в_прежних_файлах = 0;
    std::optional<std::string> модуль_предыдущей;  // of the previous group
    for (int номер = 0; в_прежних_файлах + файлы.back().строк < строк; ++номер) {
        if (файлы.back().строк >= строк_в_файле) {
            // Each file imports the next one at its top.
            const std::string модуль = имя_модуля(файлы.size());
            файлы.back().текст.insert(0, "подключить " + модуль + ";\n");
            ++файлы.back().строк;
            в_прежних_файлах += файлы.back().строк;
            файлы.push_back({"", 0, модуль});
        }
        if (номер == 0) дописать(файлы.back(), std::string(главный_файл));
        дописать(файлы.back(), замеры::подставить(группа, {{"«н»", std::to_string(номер)},
                                                           {"«п»", std::to_string(std::max(номер - 1, 0))},
                                                           {"«модуль.»", модуль_предыдущей ? *модуль_предыдущей + "." : ""}}));
        модуль_предыдущей = файлы.back().префикс;
    }
    return файлы;
}

// What the phases hand on: each per-file phase reads what the previous ones left for that file, and
// the whole-program phases read what module loading would have collected.
struct Состояние {
    const Файл* файл = nullptr;
    std::u32string символы;
    std::vector<ТокенСПозицией> токены;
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
             с.символы = std::move(*символы);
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
             const ИтогПроверки итог = анализировать_программу(*с.анализатор, с.программа, с.имена_модулей, с.префиксы);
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
    const std::vector<Файл> файлы = создать_программу(строк, строк_в_файле);
    Замер замер;
    замер.файлов = static_cast<double>(файлы.size());
    for (const Файл& файл : файлы) {
        замер.строк += static_cast<double>(файл.строк);
        замер.байт += static_cast<double>(файл.текст.size());
    }
    const std::vector<const Фаза*> все = все_фазы();
    const std::size_t файловых = фазы_файла().size();
    std::fill(std::begin(замер.время), std::end(замер.время), 1e300);
    for (int повтор = 0; повтор < повторов; ++повтор) {
        double время[Замер::наибольшее_число_фаз] = {};
        Состояние состояние;
        for (const Файл& файл : файлы) {
            состояние.файл = &файл;
            for (std::size_t i = 0; i < файловых; ++i) {
                if (!замерить(*все[i], состояние, время[i])) return std::nullopt;
            }
        }
        for (std::size_t i = файловых; i < все.size(); ++i) {
            if (!замерить(*все[i], состояние, время[i])) return std::nullopt;
        }
        for (std::size_t i = 0; i < все.size(); ++i) замер.время[i] = std::min(замер.время[i], время[i]);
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
std::vector<double> времена(const Замер& замер) {
    std::vector<double> итог(замер.время, замер.время + все_фазы().size());
    итог.push_back(std::accumulate(итог.begin(), итог.end(), 0.0));
    return итог;
}

void напечатать(const Замер& замер) {
    std::printf("строк: %.0f в %.0f файлах, %.1f МБ текста; анализ прошёл: %.0f экземпляров обобщений, %.0f решений\n",
                замер.строк, замер.файлов, замер.байт / 1e6, замер.экземпляров, замер.решений);
    const std::vector<std::string_view> строки = строки_таблицы();
    const std::vector<double> время = времена(замер);
    for (std::size_t i = 0; i < строки.size(); ++i) {
        std::printf("  %s %8.3f с  %12.0f строк/с\n", столбец(строки[i]).c_str(), время[i], замер.строк / время[i]);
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
    for (std::size_t i = 0; i < Замер::наибольшее_число_фаз; ++i) лучший->время[i] = std::min(лучший->время[i], новый.время[i]);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t строк = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000;
    const std::size_t строк_в_файле = argc > 2 ? std::max<std::size_t>(1, std::strtoull(argv[2], nullptr, 10)) : 1000;
    const int повторов = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const int кругов = argc > 4 ? std::max(1, std::atoi(argv[4])) : 2;
    if (все_фазы().size() > Замер::наибольшее_число_фаз) {
        std::fprintf(stderr, "фаз больше, чем вмещает замер\n");
        return 1;
    }
    // The sizes take turns, so that a busy spell of the machine does not fall on one of them only.
    std::optional<Замер> малая, большая;
    for (int круг = 0; круг < кругов; ++круг) {
        const std::optional<Замер> м = измерить_отдельно(строк, строк_в_файле, повторов);
        if (!м) return 1;
        оставить_лучшее(малая, *м);
        const std::optional<Замер> б = измерить_отдельно(2 * строк, строк_в_файле, повторов);
        if (!б) return 1;
        оставить_лучшее(большая, *б);
    }
    напечатать(*малая);
    напечатать(*большая);
    напечатать_рост(*малая, *большая);
    return 0;
}
