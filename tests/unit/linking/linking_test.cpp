// Link commands as a table over an injected environment and runtime-object candidates made as
// temporary files; the link step's retry and messages through a scripted starter; and end to end:
// C fixtures compiled with `cc -c`, linked by the real clang with the build's own runtime object
// found from build/bin, run, and their exit codes passed back.
#include "main/linking.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>

namespace плома {
namespace {

namespace fs = std::filesystem;

// Stands in for the process environment: the link code asks it for variables and for the running
// program's path, and tests set both fields directly. Results therefore do not depend on the
// machine's real variables.
class ФальшивоеОкружение final : public Окружение {
public:
    std::map<std::string, std::string> переменные;
    // Empty means that the program's own location could not be determined.
    std::optional<fs::path> программа;

    std::optional<std::string> переменная(const std::string& имя) const override {
        auto найдено = переменные.find(имя);
        // An unset variable gives nullopt, while one set to an empty string gives a present, empty
        // value. The lookup table tests both.
        if (найдено == переменные.end()) return std::nullopt;
        return найдено->second;
    }
    std::optional<fs::path> путь_к_программе() const override { return программа; }
};

// A fresh folder, removed with everything in it.
class ВременнаяПапка {
public:
    ВременнаяПапка() {
        // mkdtemp replaces the six X characters in place with a unique suffix and creates the
        // folder, so it needs a writable string and the result is read from that same string.
        std::string шаблон = (fs::temp_directory_path() / "ploma_linking_XXXXXX").string();
        if (::mkdtemp(шаблон.data()) == nullptr) throw std::runtime_error("mkdtemp");
        путь_ = шаблон;
    }
    ~ВременнаяПапка() {
        // The error code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ошибка;
        fs::remove_all(путь_, ошибка);
    }
    const fs::path& путь() const { return путь_; }

private:
    fs::path путь_;
};

// Creates missing parent folders and then an empty file. That is enough for the lookup tests,
// where the commands are only built and not run.
void создать_файл(const fs::path& путь) {
    fs::create_directories(путь.parent_path());
    std::ofstream(путь) << "";
}

ПараметрыЛинковки для_хоста(std::string объект = "a.o", std::string выход = "a") {
    // The three empty values are the target platform, the Android sysroot and the freestanding
    // runtime. With none of them set the link is for the host, the case that adds the runtime
    // object and the C libraries.
    return {"clang", std::move(объект), std::move(выход), std::nullopt, std::nullopt, std::nullopt, {}};
}

// The running program is <tmp>/инструменты/bin/запустить; each case says which candidate files
// exist.
class КомандаЛинковки : public ::testing::Test {
protected:
    // Members are initialised in declaration order, and the paths below are built from this
    // folder, so it has to stay first.
    ВременнаяПапка папка;
    fs::path bin = папка.путь() / "инструменты" / "bin";
    // The ".." parts are kept on purpose: expected commands compare text, and the link code does
    // not shorten its paths either.
    fs::path рядом = bin / ".." / "lib" / "ploma" / "pthread_win.o";
    // Two levels above bin is the temporary folder itself, so this candidate is
    // <tmp>/рантайм_windows/pthread_win.o.
    fs::path в_дереве = bin / ".." / ".." / "рантайм_windows" / "pthread_win.o";
    fs::path локальный = папка.путь() / "local" / "Плома" / "lib" / "ploma" / "pthread_win.o";
    fs::path свой = папка.путь() / "свой.o";
    ФальшивоеОкружение окружение;

    void SetUp() override {
        окружение.программа = bin / "запустить";
        // Only the base folder is given here. The link code appends Плома/lib/ploma/pthread_win.o,
        // which yields the path in локальный.
        окружение.переменные["LOCALAPPDATA"] = (папка.путь() / "local").string();
    }
};

TEST_F(КомандаЛинковки, ПоискОбъектаРантайма) {
    // The non-Unicode value names a file that exists, and is still skipped.
    fs::path не_юникод = папка.путь() / "\xFF.o";
    // Each case lists the files that exist, the variable's value (nullopt for unset), whether the
    // program path is known, and the winner. The order to keep is variable, beside bin,
    // development tree, LOCALAPPDATA. For example, a variable naming a missing file falls through
    // to the object beside bin.
    struct Случай {
        const char* название;
        std::vector<fs::path> существуют;
        std::optional<std::string> переменная;
        bool программа_известна;
        std::optional<fs::path> найден;
    } случаи[] = {
        {"все: побеждает переменная", {свой, рядом, в_дереве, локальный}, свой.string(), true, свой},
        {"переменная называет отсутствующий файл", {рядом, в_дереве}, (папка.путь() / "нет.o").string(), true, рядом},
        {"переменная не в Юникоде", {не_юникод, рядом}, не_юникод.string(), true, рядом},
        {"пустая переменная", {в_дереве}, "", true, в_дереве},
        {"только дерево разработки", {в_дереве, локальный}, std::nullopt, true, в_дереве},
        {"только LOCALAPPDATA", {локальный}, std::nullopt, true, локальный},
        {"ничего нет", {}, std::nullopt, true, std::nullopt},
        {"путь программы неизвестен: соседи не ищутся", {рядом, локальный}, std::nullopt, false, std::nullopt},
        {"путь программы неизвестен, переменная есть", {свой, рядом}, свой.string(), false, свой},
    };
    for (const Случай& с : случаи) {
        SCOPED_TRACE(с.название);
        // Files of the previous case are deleted first, or they could win this one. Removing a
        // file that does not exist is not an error.
        for (const fs::path& путь : {свой, рядом, в_дереве, локальный, не_юникод}) fs::remove(путь);
        for (const fs::path& путь : с.существуют) создать_файл(путь);
        // Erased before it is set, so that a case without a value really runs with the variable
        // unset.
        окружение.переменные.erase("PLOMA_PTHREAD_WIN_O");
        if (с.переменная) окружение.переменные["PLOMA_PTHREAD_WIN_O"] = *с.переменная;
        // With an unknown program path the LOCALAPPDATA candidate is skipped as well, though it
        // does not depend on that path. The variable still works.
        окружение.программа = с.программа_известна ? std::optional(bin / "запустить") : std::nullopt;

        std::vector<std::string> ожидается = {"a.o", "-o", "a"};
        // The object goes between the output name and the libraries, since a linker resolves
        // symbols from left to right. When nothing is found the link goes on without it, and -lm
        // and -lpthread stay.
        if (с.найден) ожидается.push_back(с.найден->string());
        ожидается.push_back("-lm");
        ожидается.push_back("-lpthread");
        EXPECT_EQ(собрать_команду_линковки(для_хоста(), false, окружение), (Команда{"clang", ожидается}));
    }
}

TEST_F(КомандаЛинковки, ПутиКандидатовНеНормализуются) {
    // No such file is created: the candidate list is built without checking for existence, which
    // happens later when the command is assembled.
    окружение.переменные["PLOMA_PTHREAD_WIN_O"] = "/свой/рантайм.o";
    EXPECT_EQ(кандидаты_рантайма(окружение),
              (std::vector<fs::path>{"/свой/рантайм.o", bin.string() + "/../lib/ploma/pthread_win.o",
                                     bin.string() + "/../../рантайм_windows/pthread_win.o",
                                     папка.путь().string() + "/local/Плома/lib/ploma/pthread_win.o"}));
    // A root path has no folder around it to search from, so just the variable's candidate
    // remains, as with an unknown program path.
    окружение.программа = fs::path("/");
    EXPECT_EQ(кандидаты_рантайма(окружение), (std::vector<fs::path>{"/свой/рантайм.o"}));
}

TEST_F(КомандаЛинковки, Аргументы) {
    // The host runtime exists for every case below. Where it is absent from the expected command,
    // the kind of target left it out and not a failed search.
    создать_файл(рядом);
    const std::string р = рядом.string();
    // Builds parameters for a named target. Having a target is enough to drop the runtime object,
    // -lm and -lpthread from the command.
    auto с_платформой = [](std::string триплет, std::string компоновщик = "clang") {
        ПараметрыЛинковки п = для_хоста();
        п.компоновщик = std::move(компоновщик);
        п.целевая_платформа = std::move(триплет);
        return п;
    };
    ПараметрыЛинковки библиотеки = для_хоста();
    // "m" and "M" differ only in case and must remain two libraries. On the host "m" is passed
    // again after the built-in -lm, because the requested list is not filtered.
    библиотеки.библиотеки = {"SDL2", "m", "M", "z"};
    ПараметрыЛинковки библиотеки_платформы = с_платформой("x86_64-pc-linux-gnu");
    библиотеки_платформы.библиотеки = библиотеки.библиотеки;
    ПараметрыЛинковки автономно = для_хоста();
    // The freestanding object takes the place of the host runtime and follows the three flags
    // -ffreestanding, -nostdlib and -static. Requested libraries still come last.
    автономно.автономный_рантайм = "мини.o";
    автономно.библиотеки = {"m"};
    // Names that begin with a minus would be read as options, so the expected command has ./-x.o,
    // ./-x and ./-мини.o.
    ПараметрыЛинковки автономно_с_минусом = для_хоста("-x.o", "-x");
    автономно_с_минусом.автономный_рантайм = "-мини.o";
    ПараметрыЛинковки только_sysroot = для_хоста();
    // A sysroot without a target already makes the link not a host one, so neither the runtime
    // object nor the C libraries are added.
    только_sysroot.android_sysroot = "/ndk";

    struct Случай {
        const char* название;
        ПараметрыЛинковки параметры;
        bool без_pie;
        // Folders are separated by ";" and empty parts are dropped: "/opt/a;;/opt/b;" gives
        // -L/opt/a and -L/opt/b. They come after the built-in libraries and before the requested
        // ones.
        std::optional<std::string> пути_библиотек;
        Команда команда;
    } случаи[] = {
        {"хост без флагов", для_хоста(), false, std::nullopt, {"clang", {"a.o", "-o", "a", р, "-lm", "-lpthread"}}},
        {"без PIE сразу после выхода",
         для_хоста(),
         true,
         std::nullopt,
         {"clang", {"a.o", "-o", "a", "-no-pie", р, "-lm", "-lpthread"}}},
        {"пути библиотек: пустые части пропущены",
         для_хоста(),
         false,
         "/opt/a;;/opt/b;",
         {"clang", {"a.o", "-o", "a", р, "-lm", "-lpthread", "-L/opt/a", "-L/opt/b"}}},
        {"пути библиотек: только разделители",
         для_хоста(),
         false,
         ";;",
         {"clang", {"a.o", "-o", "a", р, "-lm", "-lpthread"}}},
        {"m остаётся и на хосте",
         библиотеки,
         false,
         "/л",
         {"clang", {"a.o", "-o", "a", р, "-lm", "-lpthread", "-L/л", "-lSDL2", "-lm", "-lM", "-lz"}}},
        {"m остаётся для платформы",
         библиотеки_платформы,
         false,
         std::nullopt,
         {"clang", {"--target=x86_64-pc-linux-gnu", "a.o", "-o", "a", "-lSDL2", "-lm", "-lM", "-lz"}}},
        {"i686 через clang получает --target",
         с_платформой("i686-pc-linux-gnu"),
         true,
         std::nullopt,
         {"clang", {"--target=i686-pc-linux-gnu", "a.o", "-o", "a", "-no-pie"}}},
        {"aarch64 через gcc без --target",
         с_платформой("x86_64-aarch64-linux-gnu", "aarch64-linux-gnu-gcc"),
         false,
         "/sysroot/lib",
         {"aarch64-linux-gnu-gcc", {"a.o", "-o", "a", "-L/sysroot/lib"}}},
        {"автономно: без рантайма хоста, m остаётся",
         автономно,
         false,
         std::nullopt,
         {"clang", {"a.o", "-o", "a", "-ffreestanding", "-nostdlib", "-static", "мини.o", "-lm"}}},
        {"пути с минусом",
         автономно_с_минусом,
         false,
         std::nullopt,
         {"clang", {"./-x.o", "-o", "./-x", "-ffreestanding", "-nostdlib", "-static", "./-мини.o"}}},
        {"sysroot без платформы: не хост", только_sysroot, false, std::nullopt, {"clang", {"a.o", "-o", "a"}}},
    };
    for (const Случай& с : случаи) {
        SCOPED_TRACE(с.название);
        // Cleared for each case, or library folders from an earlier case would leak into the next
        // command.
        окружение.переменные.erase("PLOMA_LIB_PATHS");
        if (с.пути_библиотек) окружение.переменные["PLOMA_LIB_PATHS"] = *с.пути_библиотек;
        EXPECT_EQ(собрать_команду_линковки(с.параметры, с.без_pie, окружение), с.команда);
    }
}

TEST_F(КомандаЛинковки, РантаймСМинусомПередаётсяКакПуть) {
    // A relative runtime path from the environment that would read as an option.
    const fs::path прежняя = fs::current_path();
    // The variable holds a relative path, so the object is found only while the current folder is
    // the one that contains it.
    fs::current_path(папка.путь());
    создать_файл(папка.путь() / "-рантайм.o");
    окружение.переменные["PLOMA_PTHREAD_WIN_O"] = "-рантайм.o";
    EXPECT_EQ(собрать_команду_линковки(для_хоста(), false, окружение),
              (Команда{"clang", {"a.o", "-o", "a", "./-рантайм.o", "-lm", "-lpthread"}}));
    // Restored before the fixture deletes the folder. The check above is an EXPECT, so a mismatch
    // still reaches this line and later tests keep a valid current folder.
    fs::current_path(прежняя);
}

TEST(Компоновщик, ВыборПоПлатформе) {
    EXPECT_EQ(выбрать_компоновщик(std::nullopt), "clang");
    EXPECT_EQ(выбрать_компоновщик("x86_64-pc-linux-gnu"), "clang");
    EXPECT_EQ(выбрать_компоновщик("i686-pc-windows-gnu"), "clang");
    // The one case here that needs a cross compiler: 64-bit ARM Linux gets the GNU gcc for that
    // target.
    EXPECT_EQ(выбрать_компоновщик("aarch64-linux-gnu"), "aarch64-linux-gnu-gcc");
    // Android takes precedence over the processor: the triplet also begins with aarch64, yet clang
    // is chosen.
    EXPECT_EQ(выбрать_компоновщик("aarch64-linux-android21"), "clang");
    EXPECT_EQ(выбрать_компоновщик("x86_64-linux-android"), "clang");
}

// Shared by the command test and the link step test, which both expect this refusal unchanged.
const std::string без_sysroot =
    "Компиляция под Android требует флаг --android-sysroot ПУТЬ —\n"
    "путь к папке \"sysroot\" из настоящего Android NDK\n"
    "(toolchains/llvm/prebuilt/linux-x86_64/sysroot/).";

TEST(Android, Команда) {
    // The freestanding object and the libraries are filled in to show that the Android command
    // uses neither: the expected arguments contain no мини.o and no -lSDL2.
    ПараметрыЛинковки п{"clang", "игра.o", "игра", "aarch64-linux-android21", "/ndk/sysroot", "мини.o", {"SDL2", "m"}};
    EXPECT_EQ(*собрать_команду_линковки_android(п, false),
              (Команда{"clang",
                       {"--target=aarch64-linux-android21", "--sysroot=/ndk/sysroot", "-fuse-ld=lld", "-nodefaultlibs",
                        "игра.o", "-lc", "-lm", "-ldl", "-o", "игра"}}));
    п.объектный_файл = "-игра.o";
    // The flag that means -no-pie on the host asks for a shared library here, giving -shared and
    // -fPIC ahead of the object. The object's leading minus is guarded with "./" as well.
    EXPECT_EQ(*собрать_команду_линковки_android(п, true),
              (Команда{"clang",
                       {"--target=aarch64-linux-android21", "--sysroot=/ndk/sysroot", "-fuse-ld=lld", "-nodefaultlibs",
                        "-shared", "-fPIC", "./-игра.o", "-lc", "-lm", "-ldl", "-o", "игра"}}));
    // Without a sysroot no command is built at all, and the caller gets the explanation as an
    // error.
    п.android_sysroot.reset();
    auto отказ = собрать_команду_линковки_android(п, false);
    ASSERT_FALSE(отказ);
    EXPECT_EQ(отказ.ошибка().текст, без_sysroot);
}

// Answers each started command with the next scripted result and remembers the commands.
struct Сценарий {
    std::vector<ИтогЗахвата> ответы;
    std::vector<Команда> команды;

    ЗапускСЗахватом запуск() {
        // The returned function keeps a pointer to this object, so the scenario must stay in place
        // for as long as the starter is used.
        return [this](const Команда& команда) {
            команды.push_back(команда);
            // The command has just been stored, so the first start reads answer 0 and the second
            // answer 1. A start beyond the script throws from at(), which fails the test instead
            // of letting an extra attempt pass.
            ИтогЗахвата ответ = ответы.at(команды.size() - 1);
            return ответ;
        };
    }
};

// A process that ran to its end, whatever its exit code. A non-zero code is still a successful
// start.
ИтогЗахвата завершён(int код, std::string вывод, std::string ошибки) {
    return ЗавершённыйПроцесс{код, std::move(вывод), std::move(ошибки)};
}
// The process could not be started at all. This travels as the error of the result and leads to a
// different message from a failed link.
ИтогЗахвата не_запущен() { return неудача(СистемнаяОшибка{"No such file or directory"}); }

TEST(ШагЛинковки, ПовторБезPieИСообщения) {
    ФальшивоеОкружение окружение;  // no runtime object anywhere: only the C libraries follow
    const Команда первая{"clang", {"a.o", "-o", "a", "-lm", "-lpthread"}};
    // The retry repeats the first command with -no-pie right after the output name and changes
    // nothing else.
    const Команда повтор{"clang", {"a.o", "-o", "a", "-no-pie", "-lm", "-lpthread"}};
    // A second attempt follows only when the first one's error output mentions PIE or R_X86_64_32.
    // The match is case-sensitive and ignores standard output, so "pie" or a PIE printed there
    // ends with one command. Messages join both outputs with a line break, and an empty standard
    // output adds no blank line.
    struct Случай {
        const char* название;
        std::string компоновщик;
        std::vector<ИтогЗахвата> ответы;
        std::vector<Команда> команды;
        std::optional<std::string> ошибка;
    } случаи[] = {
        {"успех сразу", "clang", {завершён(0, "шум", "шум")}, {первая}, std::nullopt},
        {"PIE: повтор удался",
         "clang",
         {завершён(1, "", "can not be used when making a PIE object"), завершён(0, "", "")},
         {первая, повтор},
         std::nullopt},
        {"R_X86_64_32: повтор удался",
         "clang",
         {завершён(1, "", "relocation R_X86_64_32 against"), завершён(0, "", "")},
         {первая, повтор},
         std::nullopt},
        {"повтор не удался: выводы второй попытки",
         "clang",
         {завершён(1, "", "PIE"), завершён(1, "вывод второй", "ошибки второй\n")},
         {первая, повтор},
         "Ошибка при линковке:\nвывод второй\nошибки второй\n"},
        {"без PIE в ошибках: без повтора",
         "clang",
         {завершён(1, "", "undefined reference to `f'")},
         {первая},
         "Ошибка при линковке:\nundefined reference to `f'"},
        {"pie строчными: без повтора", "clang", {завершён(1, "", "pie")}, {первая}, "Ошибка при линковке:\npie"},
        {"PIE только в стандартном выводе: без повтора",
         "clang",
         {завершён(2, "PIE", "e")},
         {первая},
         "Ошибка при линковке:\nPIE\ne"},
        {"некорректный UTF-8 заменяется",
         "clang",
         {завершён(1, "\xFF", "x\xC3")},
         {первая},
         "Ошибка при линковке:\n\xEF\xBF\xBD\nx\xEF\xBF\xBD"},
        {"компоновщик не запускается",
         "aarch64-linux-gnu-gcc",
         {не_запущен()},
         {{"aarch64-linux-gnu-gcc", {"a.o", "-o", "a", "-lm", "-lpthread"}}},
         "Не удалось запустить aarch64-linux-gnu-gcc (нужен для линковки): No such file or directory\n"
         "Проверь, что он установлен и доступен в PATH."},
        {"повтор не запускается: называет clang",
         "aarch64-linux-gnu-gcc",
         {завершён(1, "", "PIE"), не_запущен()},
         {{"aarch64-linux-gnu-gcc", {"a.o", "-o", "a", "-lm", "-lpthread"}},
          {"aarch64-linux-gnu-gcc", {"a.o", "-o", "a", "-no-pie", "-lm", "-lpthread"}}},
         "Не удалось повторно запустить clang: No such file or directory"},
    };
    for (const Случай& с : случаи) {
        SCOPED_TRACE(с.название);
        Сценарий сценарий{с.ответы, {}};
        ПараметрыЛинковки п = для_хоста();
        п.компоновщик = с.компоновщик;
        auto итог = слинковать(п, false, окружение, сценарий.запуск());
        // Comparing the full list checks the number of starts, their order and their arguments
        // together.
        EXPECT_EQ(сценарий.команды, с.команды);
        if (с.ошибка) {
            // Stops the test here if the link succeeded, because there would be no error to read
            // on the next line.
            ASSERT_FALSE(итог);
            EXPECT_EQ(итог.ошибка().текст, *с.ошибка);
        } else {
            EXPECT_TRUE(итог);
        }
    }
}

TEST(ШагЛинковки, Android) {
    ФальшивоеОкружение окружение;
    // Set so that any use of it would show: the expected Android command has no -L argument.
    окружение.переменные["PLOMA_LIB_PATHS"] = "/не/используется";
    ПараметрыЛинковки п{"clang", "a.o", "a", "x86_64-linux-android", "/ndk", std::nullopt, {"SDL2"}};
    const Команда команда{"clang",
                          {"--target=x86_64-linux-android", "--sysroot=/ndk", "-fuse-ld=lld", "-nodefaultlibs", "a.o",
                           "-lc", "-lm", "-ldl", "-o", "a"}};
    // No case starts more than one process. A missing sysroot is refused before the starter is
    // called, and an error that mentions PIE, which would trigger a retry on the host, is reported
    // at once.
    struct Случай {
        const char* название;
        std::optional<std::string> sysroot;
        std::vector<ИтогЗахвата> ответы;
        size_t запусков;
        std::optional<std::string> ошибка;
    } случаи[] = {
        {"успех", "/ndk", {завершён(0, "", "")}, 1, std::nullopt},
        {"без sysroot ничего не запускается", std::nullopt, {}, 0, без_sysroot},
        {"clang не запускается",
         "/ndk",
         {не_запущен()},
         1,
         "Не удалось запустить clang для линковки под Android: No such file or directory"},
        {"ошибка без повтора даже с PIE",
         "/ndk",
         {завершён(1, "out", "PIE")},
         1,
         "Ошибка при линковке под Android:\nout\nPIE"},
    };
    for (const Случай& с : случаи) {
        SCOPED_TRACE(с.название);
        Сценарий сценарий{с.ответы, {}};
        п.android_sysroot = с.sysroot;
        auto итог = слинковать(п, false, окружение, сценарий.запуск());
        // Must be an ASSERT: the next check reads the first command, which does not exist if
        // nothing was started.
        ASSERT_EQ(сценарий.команды.size(), с.запусков);
        if (с.запусков > 0) {
            EXPECT_EQ(сценарий.команды[0], команда);
        }
        if (с.ошибка) {
            ASSERT_FALSE(итог);
            EXPECT_EQ(итог.ошибка().текст, *с.ошибка);
        } else {
            EXPECT_TRUE(итог);
        }
    }
}

// End to end in a temporary current folder, as `запустить` works in the user's.
class СквознаяСборка : public ::testing::Test {
protected:
    ВременнаяПапка папка;
    // Taken while the fixture is constructed, before SetUp moves into the temporary folder.
    fs::path прежняя = fs::current_path();
    ФальшивоеОкружение окружение;  // the running program as installed in the build's bin/

    void SetUp() override {
        fs::current_path(папка.путь());
        // The runtime lookup starts from this path, so it finds the object that the build placed
        // in lib/ploma next to bin.
        окружение.программа = fs::path(PLOMA_BINARY_DIR) / "bin" / "запустить";
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time it is deleted.
    void TearDown() override { fs::current_path(прежняя); }

    // Compiles the fixture in one of its modes to <имя>.o in the current folder.
    void скомпилировать(const std::string& режим, const std::string& имя, std::vector<std::string> флаги = {}) {
        // One C source serves all tests, and the MODE_ macro selects the program to build from it.
        // The "./" before the output lets a name such as -x reach cc as a path.
        Команда cc{"cc",
                   {"-c", "-D", "MODE_" + режим, PLOMA_SOURCE_DIR "/tests/unit/linking/fixtures/program.c", "-o",
                    "./" + имя + ".o"}};
        cc.аргументы.insert(cc.аргументы.end(), флаги.begin(), флаги.end());
        auto итог = запустить_с_захватом(cc);
        // A failed ASSERT leaves only this helper. The calling test goes on and then usually fails
        // at its link step too.
        ASSERT_TRUE(итог) << итог.ошибка().текст;
        ASSERT_EQ(итог->код_выхода, 0) << итог->ошибки;
    }

    ПараметрыЛинковки параметры(const std::string& имя) {
        // Names are passed without "./", so guarding a leading minus is left to the link step
        // under test.
        return {"clang", имя + ".o", имя, std::nullopt, std::nullopt, std::nullopt, {}};
    }
};

TEST_F(СквознаяСборка, РантаймНайденИзBinИКодыВыходаДоходят) {
    // The ".." stays in the expected path because the link code passes candidates on unshortened.
    const std::string рантайм = PLOMA_BINARY_DIR "/bin/../lib/ploma/pthread_win.o";
    ASSERT_TRUE(fs::exists(рантайм)) << "the build puts the runtime object into lib/ploma";
    EXPECT_EQ(собрать_команду_линковки(параметры("p"), false, окружение),
              (Команда{"clang", {"p.o", "-o", "p", рантайм, "-lm", "-lpthread"}}));

    struct Случай {
        const char* режим;
        int код;
    } случаи[] = {{"RUNTIME", 0}, {"EXIT3", 3}, {"SIGNAL", 128 + SIGSEGV}};
    // A normal exit passes its code through, and death by a signal becomes 128 plus the signal
    // number, which for SIGSEGV (11 on Linux) is 139. Each mode has its own file name, so a stale
    // program from an earlier case cannot be run by mistake.
    for (const Случай& с : случаи) {
        SCOPED_TRACE(с.режим);
        const std::string имя = std::string("программа_") + с.режим;
        скомпилировать(с.режим, имя);
        auto связь = слинковать(параметры(имя), false, окружение);
        ASSERT_TRUE(связь) << связь.ошибка().текст;
        auto код = запустить_программу(имя);
        ASSERT_TRUE(код) << код.ошибка().текст;
        EXPECT_EQ(*код, с.код);
    }
}

TEST_F(СквознаяСборка, БезРантаймаМатематикаИПотокиЛинкуются) {
    окружение.программа = std::nullopt;  // no runtime object is found
    скомпилировать("LIBRARIES", "библиотеки");
    // The fixture must link with only -lm and -lpthread, the two libraries the host command adds
    // even when no runtime object is found.
    auto связь = слинковать(параметры("библиотеки"), false, окружение);
    ASSERT_TRUE(связь) << связь.ошибка().текст;
    auto код = запустить_программу("библиотеки");
    ASSERT_TRUE(код) << код.ошибка().текст;
    EXPECT_EQ(*код, 0);
}

TEST_F(СквознаяСборка, ИменаСМинусомНеСтановятсяФлагами) {
    скомпилировать("EXIT3", "-x");
    // The object and the output both begin with a minus. Unguarded, clang would read "-x" as its
    // own option and not as a file.
    auto связь = слинковать(параметры("-x"), false, окружение);
    ASSERT_TRUE(связь) << связь.ошибка().текст;
    EXPECT_TRUE(fs::exists("-x"));
    auto код = запустить_программу("-x");
    ASSERT_TRUE(код) << код.ошибка().текст;
    // Code 3 shows that the linked program itself ran and that its name was not taken for an
    // option when it was started.
    EXPECT_EQ(*код, 3);
}

TEST_F(СквознаяСборка, АбсолютныеПеремещенияСобираютсяПовторомБезPie) {
    // Compiled without position independence, the object contains absolute addresses that a PIE
    // link rejects. That sets off the real retry, not a scripted one.
    скомпилировать("ABSOLUTE", "абс", {"-fno-pie"});
    std::vector<Команда> команды;
    // Wraps the real starter: each command is noted and then actually run, so the test can count
    // the attempts. It captures the list by reference, which therefore has to outlive the call.
    auto запоминать = [&](const Команда& команда) {
        команды.push_back(команда);
        return запустить_с_захватом(команда);
    };
    auto связь = слинковать(параметры("абс"), false, окружение, запоминать);
    ASSERT_TRUE(связь) << связь.ошибка().текст;
    ASSERT_EQ(команды.size(), 2u) << "the host clang is expected to link PIE by default";
    // Positions 0 to 2 hold the object, -o and the output name, so the flag added by the retry is
    // at 3.
    EXPECT_EQ(команды[1].аргументы.at(3), "-no-pie");
    auto код = запустить_программу("абс");
    ASSERT_TRUE(код) << код.ошибка().текст;
    EXPECT_EQ(*код, 0);
}

TEST_F(СквознаяСборка, ОшибкаЛинковкиСВыводомКомпоновщика) {
    скомпилировать("MISSING", "нет");
    auto связь = слинковать(параметры("нет"), false, окружение);
    ASSERT_FALSE(связь);
    // The rest of the text comes from the installed linker and varies, so just the fixed heading
    // and the name of the undefined function are checked.
    EXPECT_TRUE(связь.ошибка().текст.starts_with("Ошибка при линковке:\n")) << связь.ошибка().текст;
    EXPECT_NE(связь.ошибка().текст.find("ploma_missing_function"), std::string::npos) << связь.ошибка().текст;
    // A failed link must not leave a program behind that could be run as if it were new.
    EXPECT_FALSE(fs::exists("нет"));
}

TEST_F(СквознаяСборка, ОтсутствующийКомпоновщикИПрограмма) {
    ПараметрыЛинковки п = параметры("p");
    // The object p.o is never compiled. It does not matter, because the start itself fails before
    // anything reads it.
    п.компоновщик = "нет-такого-компоновщика";
    auto связь = слинковать(п, false, окружение);
    ASSERT_FALSE(связь);
    EXPECT_EQ(связь.ошибка().текст,
              "Не удалось запустить нет-такого-компоновщика (нужен для линковки): No such file or directory\n"
              "Проверь, что он установлен и доступен в PATH.");
    auto код = запустить_программу("нет");
    ASSERT_FALSE(код);
    // The name appears as './нет': a program is started from the current folder and not searched
    // for in PATH.
    EXPECT_EQ(код.ошибка().текст, "Не удалось запустить './нет': No such file or directory");
}

}  // namespace
}  // namespace плома
