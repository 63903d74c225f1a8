// Link commands and the link and run steps. On this host the runtime object is the toolchain's own
// and every host link names the C math and thread libraries; every path argument that begins with "-" is
// passed as "./…" so the link driver cannot take it for an option.
#include "main/linking.h"

#include <system_error>

#include "parser/utf8.h"

namespace плома {

namespace {

// A path that begins with "-" is relative, so "-а.o" and "./-а.o" name the same file. Other paths
// pass unchanged.
std::string как_путь(const std::string& путь) { return путь.starts_with('-') ? "./" + путь : путь; }

bool содержит(const std::string& текст, std::string_view часть) { return текст.find(часть) != std::string::npos; }

// The error_code overload does not throw on a file system error; a candidate that cannot be
// examined counts as absent and the search moves on.
bool существует(const std::filesystem::path& путь) {
    std::error_code ошибка;
    return std::filesystem::exists(путь, ошибка);
}

// The first existing candidate wins, so the order in кандидаты_рантайма is the priority. Finding
// none is not an error: the link command is then built without the object.
std::optional<std::filesystem::path> найти_рантайм(const Окружение& окружение) {
    for (const std::filesystem::path& кандидат : кандидаты_рантайма(окружение))
        if (существует(кандидат)) return кандидат;
    return std::nullopt;
}

// "-L" for every non-empty part of a ";"-separated list.
void добавить_пути_библиотек(const std::string& список, std::vector<std::string>& аргументы) {
    // For "/a;;/b" the parts are [0, 2), the empty [3, 3), which is skipped, and [4, 6), giving
    // -L/a and -L/b; начало then becomes 7 and the loop ends.
    size_t начало = 0;
    while (начало <= список.size()) {
        size_t конец = список.find(';', начало);
        if (конец == std::string::npos) конец = список.size();
        if (конец > начало) аргументы.push_back("-L" + список.substr(начало, конец - начало));
        начало = конец + 1;
    }
}

// The outputs of a failed link as the error stream shows them after the heading line.
std::string текст_выводов(const ЗавершённыйПроцесс& процесс) {
    std::string текст;
    if (!процесс.вывод.empty()) текст += utf8_с_заменой(процесс.вывод) + "\n";
    текст += utf8_с_заменой(процесс.ошибки);
    return текст;
}

}  // namespace

// "aarch64-linux-gnu" selects the cross gcc; "aarch64-linux-android21", other triples and no
// triple select clang. собрать_команду_линковки compares this name with "clang" to decide whether
// to pass --target.
std::string выбрать_компоновщик(const std::optional<std::string>& целевая_платформа) {
    if (целевая_платформа && содержит(*целевая_платформа, "aarch64") && !содержит(*целевая_платформа, "android"))
        return "aarch64-linux-gnu-gcc";
    return "clang";
}

// Lists places to look without checking that the files exist; найти_рантайм does that. The
// environment variable comes first and so overrides an installed object.
std::vector<std::filesystem::path> кандидаты_рантайма(const Окружение& окружение) {
    std::vector<std::filesystem::path> кандидаты;
    if (auto путь = окружение.переменная("PLOMA_PTHREAD_WIN_O"); путь && это_верный_utf8(*путь))
        кандидаты.emplace_back(*путь);
    auto программа = окружение.путь_к_программе();
    // Without a program path that has both a file part and a folder, the list ends here, before
    // the LOCALAPPDATA entry too. For "/opt/bin/запустить" the next candidate is
    // "/opt/bin/../lib/ploma/pthread_win.o".
    if (!программа || !программа->has_relative_path() || !программа->has_parent_path()) return кандидаты;
    // ".." stays in the paths, unnormalised: the file system resolves it from the real folder.
    std::filesystem::path папка = программа->parent_path();
    кандидаты.push_back(папка / ".." / "lib" / "ploma" / "pthread_win.o");
    кандидаты.push_back(папка / ".." / ".." / "рантайм_windows" / "pthread_win.o");
    if (auto локальные = окружение.переменная("LOCALAPPDATA"))
        кандидаты.push_back(std::filesystem::path(*локальные) / "Плома" / "lib" / "ploma" / "pthread_win.o");
    return кандидаты;
}

// Argument order matters: a linker that resolves from left to right takes from a static library
// only what earlier inputs still need, so the object files precede the "-l" names. без_pie is set
// only by the second attempt in слинковать.
Команда собрать_команду_линковки(const ПараметрыЛинковки& параметры, bool без_pie, const Окружение& окружение) {
    Команда команда{параметры.компоновщик, {}};
    std::vector<std::string>& аргументы = команда.аргументы;
    // Without the triple clang links for the host: an i686 object would never link.
    if (параметры.целевая_платформа && параметры.компоновщик == "clang")
        аргументы.push_back("--target=" + *параметры.целевая_платформа);
    аргументы.push_back(как_путь(параметры.объектный_файл));
    аргументы.push_back("-o");
    аргументы.push_back(как_путь(параметры.выходной_файл));
    if (без_pie) аргументы.push_back("-no-pie");

    // Same rule as требуется_режим_хоста, which decides the renaming of fopen and rename in the
    // generated module; keep both in step.
    bool сборка_для_хоста = !параметры.целевая_платформа && !параметры.android_sysroot && !параметры.автономный_рантайм;
    if (сборка_для_хоста) {
        if (auto рантайм = найти_рантайм(окружение)) аргументы.push_back(как_путь(рантайм->string()));
        // Generated programs call the C math and thread libraries, which are separate here, with or
        // without the runtime object.
        аргументы.push_back("-lm");
        аргументы.push_back("-lpthread");
    }
    if (параметры.автономный_рантайм) {
        // -nostdlib leaves out the usual startup files and system libraries, so the entry code and
        // whatever the program calls must come from the given runtime object or from libraries
        // named with --линковать.
        for (const char* флаг : {"-ffreestanding", "-nostdlib", "-static"}) аргументы.push_back(флаг);
        аргументы.push_back(как_путь(*параметры.автономный_рантайм));
    }
    if (auto пути = окружение.переменная("PLOMA_LIB_PATHS")) добавить_пути_библиотек(*пути, аргументы);
    // Order and repeats are kept as given, since with static libraries both can decide whether
    // symbols resolve.
    for (const std::string& имя : параметры.библиотеки) аргументы.push_back("-l" + имя);
    return команда;
}

// Fails before any process starts when the sysroot is missing. слинковать calls it only with a
// triple present, so the empty fallback for --target is not used on that path.
Итог<Команда, ТекстОшибки> собрать_команду_линковки_android(const ПараметрыЛинковки& параметры, bool android_so) {
    if (!параметры.android_sysroot)
        return неудача(
            ТекстОшибки{"Компиляция под Android требует флаг --android-sysroot ПУТЬ —\n"
                        "путь к папке \"sysroot\" из настоящего Android NDK\n"
                        "(toolchains/llvm/prebuilt/linux-x86_64/sysroot/)."});
    Команда команда{"clang", {}};
    std::vector<std::string>& аргументы = команда.аргументы;
    аргументы.push_back("--target=" + параметры.целевая_платформа.value_or(""));
    аргументы.push_back("--sysroot=" + *параметры.android_sysroot);
    аргументы.push_back("-fuse-ld=lld");
    // Turns off the libraries clang would add by itself, which is why -lc, -lm and -ldl are named
    // below.
    аргументы.push_back("-nodefaultlibs");
    if (android_so) {
        аргументы.push_back("-shared");
        аргументы.push_back("-fPIC");
    }
    аргументы.push_back(как_путь(параметры.объектный_файл));
    // "-o" has to stay last in this list, because the output path pushed next is its value.
    for (const char* флаг : {"-lc", "-lm", "-ldl", "-o"}) аргументы.push_back(флаг);
    аргументы.push_back(как_путь(параметры.выходной_файл));
    return команда;
}

// "android" in the triple, not the sysroot option, picks the Android branch, which returns in
// every case and is never retried. In both branches a linker that could not be started and one
// that ended with a nonzero code give different messages.
Итог<void, ТекстОшибки> слинковать(const ПараметрыЛинковки& параметры, bool android_so, const Окружение& окружение,
                                   const ЗапускСЗахватом& запуск) {
    if (параметры.целевая_платформа && содержит(*параметры.целевая_платформа, "android")) {
        auto команда = собрать_команду_линковки_android(параметры, android_so);
        if (!команда) return неудача(std::move(команда).ошибка());
        ИтогЗахвата итог = запуск(*команда);
        if (!итог)
            return неудача(ТекстОшибки{"Не удалось запустить clang для линковки под Android: " + итог.ошибка().текст});
        if (итог->код_выхода == 0) return {};
        return неудача(ТекстОшибки{"Ошибка при линковке под Android:\n" + текст_выводов(*итог)});
    }

    ИтогЗахвата итог = запуск(собрать_команду_линковки(параметры, false, окружение));
    if (!итог)
        return неудача(ТекстОшибки{"Не удалось запустить " + параметры.компоновщик + " (нужен для линковки): " +
                                   итог.ошибка().текст + "\nПроверь, что он установлен и доступен в PATH."});
    if (итог->код_выхода == 0) return {};

    std::string ошибки = utf8_с_заменой(итог->ошибки);
    // These words in the error output suggest that position-dependent code was being linked into a
    // position-independent executable, the default of many toolchains. One more attempt with
    // -no-pie allows its absolute relocations; other failures are reported at once.
    if (содержит(ошибки, "PIE") || содержит(ошибки, "R_X86_64_32")) {
        // Overwrites the first result, so if this attempt fails too, the message below shows its
        // output and not that of the first.
        итог = запуск(собрать_команду_линковки(параметры, true, окружение));
        if (!итог) return неудача(ТекстОшибки{"Не удалось повторно запустить clang: " + итог.ошибка().текст});
        if (итог->код_выхода == 0) return {};
    }
    return неудача(ТекстОшибки{"Ошибка при линковке:\n" + текст_выводов(*итог)});
}

// A nonzero exit code of the program is a successful result here, and the driver returns it as its
// own; only a failed start is an error.
Итог<int, ТекстОшибки> запустить_программу(const std::string& выходной_файл) {
    // The name has no folder, and without "./" it could be looked up in PATH instead of the
    // current folder.
    std::string путь = "./" + выходной_файл;
    ИтогЗапуска итог = запустить_в_консоли(Команда{путь, {}});
    if (!итог) return неудача(ТекстОшибки{"Не удалось запустить '" + путь + "': " + итог.ошибка().текст});
    return *итог;
}

}  // namespace плома
