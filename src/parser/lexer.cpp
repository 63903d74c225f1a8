// The lexer. One pass over the scalar values with one character of look-ahead. The position lives in
// the pass as the line and the index of that line's last line feed, so an ordinary character costs no
// bookkeeping and a column is a subtraction; every consumed line feed is recorded in the token list,
// which works out the tokens' lines and columns from them. Characters below U+0800 (ASCII and Cyrillic
// among them) are classified through a table worked out once; others ask ICU (White_Space, Alphabetic
// and the numeric general categories). A token is stored as its kind and its bounds only: a name that
// may be a keyword is encoded to UTF-8 and checked against the keywords in that form, numbers are
// checked to convert and text literals to be closed, and the payloads are read again from the
// characters when the parser asks for them.
#include "parser/lexer.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parser/character_classes.h"
#include "parser/utf8.h"

namespace плома {

namespace {

bool это_ascii_цифра(char32_t с) { return с >= '0' && с <= '9'; }

// What a character can be at the start of a token (the low bits), and whether it continues a name.
enum Класс : std::uint8_t {
    Прочий,         // punctuation, or a character that starts no token
    Пробельный,     // White_Space other than the line feed
    ПереводСтроки,
    Цифра,          // ASCII digit: starts a number
    Буква,          // Alphabetic or "_": starts a name
};
constexpr std::uint8_t в_имени = 0x80;  // Alphabetic, Numeric or "_"
constexpr std::uint8_t маска_класса = 0x7F;

std::uint8_t вычислить_класс(char32_t с) {
    if (с == '\n') return ПереводСтроки;
    if (это_пробельный(с)) return Пробельный;
    if (это_ascii_цифра(с)) return Цифра | в_имени;
    if (с == '_' || это_буквенный(с)) return Буква | в_имени;
    return это_числовой(с) ? Прочий | в_имени : Прочий;
}

// The classes of ASCII and of every character with a two-byte UTF-8 form (Cyrillic among them), worked
// out once by the same predicates, so that usual text costs one look-up per character.
constexpr char32_t предел_таблицы = 0x800;
using ТаблицаКлассов = std::array<std::uint8_t, предел_таблицы>;

const ТаблицаКлассов& таблица_классов() {
    static const ТаблицаКлассов таблица = [] {
        ТаблицаКлассов т{};
        for (char32_t с = 0; с < предел_таблицы; ++с) т[с] = вычислить_класс(с);
        return т;
    }();
    return таблица;
}

struct КлючевоеСлово {
    std::string_view слово;  // UTF-8
    ВидТокена вид;
    bool логическое = false;
};

using В = ВидТокена;
constexpr КлючевоеСлово ключевые_слова[] = {
    {"функция", В::Функция}, {"структура", В::Структура}, {"внешняя", В::Внешняя}, {"как", В::Как},
    {"контракт", В::Контракт}, {"подключить", В::Подключить}, {"если", В::Если}, {"иначе", В::Иначе},
    {"для", В::Для}, {"каждого", В::Каждого}, {"в", В::В}, {"пока", В::Пока}, {"вернуть", В::Вернуть},
    {"публично", В::Публично}, {"приватно", В::Приватно}, {"результат", В::Результат},
    {"успех", В::Успех}, {"ошибка", В::Ошибка}, {"слабая", В::Слабая}, {"неизменно", В::Неизменно},
    {"ссылка", В::Ссылка}, {"параллельно", В::Параллельно}, {"детерминировано", В::Детерминировано},
    {"канал", В::Канал}, {"это", В::Это}, {"прервать", В::Прервать}, {"продолжить", В::Продолжить},
    {"конец", В::Конец}, {"из", В::Из}, {"целое", В::Целое}, {"целое8", В::Целое8},
    {"целое16", В::Целое16}, {"целое32", В::Целое32}, {"целое64", В::Целое64},
    {"беззнак8", В::Беззнак8}, {"беззнак16", В::Беззнак16}, {"беззнак32", В::Беззнак32},
    {"беззнак64", В::Беззнак64}, {"дробное", В::Дробное}, {"дробное32", В::Дробное32},
    {"дробное64", В::Дробное64}, {"текст", В::Текст}, {"верно", В::Верно}, {"и", В::И},
    {"или", В::Или}, {"не", В::Не}, {"меньше", В::Меньше}, {"больше", В::Больше},
    {"да", В::ВерноЛит, true}, {"нет", В::ВерноЛит, false}, {"неуказано", В::НеуказаноЛит},
};
constexpr std::size_t число_ключевых_слов = std::size(ключевые_слова);

// Every keyword is made of lower-case Russian letters (U+0430..U+044F, two bytes each) and ASCII
// digits, begins with a letter and is at most 30 bytes long. The words are grouped by first letter
// and length in bytes: a name is compared with the at most three words of its own group, and most
// names fall into an empty one.
constexpr char32_t первая_буква_слов = 0x430;
constexpr std::size_t число_букв = 32;
constexpr std::size_t наибольшая_длина_слова = 30;
constexpr std::size_t число_групп = число_букв * (наибольшая_длина_слова + 1);

constexpr char32_t первая_буква(std::string_view слово) {
    return (char32_t(static_cast<std::uint8_t>(слово[0]) & 0x1F) << 6) | (static_cast<std::uint8_t>(слово[1]) & 0x3F);
}

constexpr std::size_t группа_слова(char32_t первый, std::size_t байт) {
    return (первый - первая_буква_слов) * (наибольшая_длина_слова + 1) + байт;
}

// A word padded with zeros to the longest length, compared as four machine words.
using Заполненное = std::array<std::uint64_t, 4>;
static_assert(sizeof(Заполненное) >= наибольшая_длина_слова);

struct ГруппыКлючевыхСлов {
    std::array<std::uint8_t, число_групп + 1> начала{};  // group g holds слова[начала[g] .. начала[g+1])
    std::array<std::uint8_t, число_ключевых_слов> слова{};
    std::array<Заполненное, число_ключевых_слов> заполненные{};  // by the words' own order
};

constexpr ГруппыКлючевыхСлов группы_ключевых_слов = [] {
    ГруппыКлючевыхСлов г;
    for (const КлючевоеСлово& к : ключевые_слова) ++г.начала[группа_слова(первая_буква(к.слово), к.слово.size()) + 1];
    for (std::size_t i = 1; i < г.начала.size(); ++i) г.начала[i] += г.начала[i - 1];
    std::array<std::uint8_t, число_групп> заполнено{};
    for (std::size_t i = 0; i < число_ключевых_слов; ++i) {
        const std::string_view слово = ключевые_слова[i].слово;
        const std::size_t группа = группа_слова(первая_буква(слово), слово.size());
        г.слова[г.начала[группа] + заполнено[группа]++] = static_cast<std::uint8_t>(i);
        std::array<char, sizeof(Заполненное)> байты{};
        for (std::size_t k = 0; k < слово.size(); ++k) байты[k] = слово[k];
        г.заполненные[i] = std::bit_cast<Заполненное>(байты);
    }
    return г;
}();

static_assert([] {
    for (const КлючевоеСлово& к : ключевые_слова) {
        if (к.слово.size() < 2 || к.слово.size() > наибольшая_длина_слова) return false;
        const char32_t первый = первая_буква(к.слово);
        if (первый < первая_буква_слов || первый >= первая_буква_слов + число_букв) return false;
    }
    return true;
}());

// The keyword spelled by a complete name of `байт` bytes whose first character is `первый`, or nullptr.
// `имя` holds the name's UTF-8 form followed by zeros up to its size.
const КлючевоеСлово* найти_ключевое_слово(char32_t первый, std::size_t байт, const char* имя) {
    if (первый < первая_буква_слов || первый >= первая_буква_слов + число_букв || байт > наибольшая_длина_слова)
        return nullptr;
    const std::size_t группа = группа_слова(первый, байт);
    std::size_t i = группы_ключевых_слов.начала[группа];
    const std::size_t конец = группы_ключевых_слов.начала[группа + 1];
    if (i == конец) return nullptr;
    Заполненное слова;
    std::memcpy(слова.data(), имя, sizeof слова);
    for (; i < конец; ++i) {
        const std::size_t номер = группы_ключевых_слов.слова[i];
        const Заполненное& к = группы_ключевых_слов.заполненные[номер];
        if (((слова[0] ^ к[0]) | (слова[1] ^ к[1]) | (слова[2] ^ к[2]) | (слова[3] ^ к[3])) == 0)
            return &ключевые_слова[номер];
    }
    return nullptr;
}

class Проход {
public:
    Проход(Лексер& л, std::shared_ptr<const std::u32string> владение)
        : л_(л), с_(л.символы.data()), n_(л.символы.size()), и_(л.позиция), строка_(л.строка),
          перевод_(л.позиция - л.столбец),  // may wrap; the column is a difference and comes out right
          // Usual code has a token per four characters or more; a denser text grows the arrays as usual.
          // Room that is never filled is never touched, so it costs address space only.
          токены_(л.символы, std::move(владение), л.позиция, л.строка, л.столбец, (n_ - std::min(и_, n_)) / 3 + 16) {}

    ТокеныИлиОшибка выполнить() {
        for (;;) {
            пропустить_пробелы_и_комментарии();
            if (и_ >= n_) {
                токены_.добавить(ВидТокена::КонецФайла, n_, n_);
                сохранить_состояние();
                return токены_.готово();
            }
            const std::size_t начало = и_;
            const ВидТокена вид = прочитать_токен();
            if (ошибка_) {
                сохранить_состояние();
                return неудача(std::move(*ошибка_));
            }
            токены_.добавить(вид, начало, и_);
        }
    }

private:
    std::uint64_t столбец() const { return и_ - перевод_; }
    void сохранить_состояние() {
        л_.позиция = и_;
        л_.строка = строка_;
        л_.столбец = столбец();
    }
    bool следующий_есть(char32_t ожидаемый) const { return и_ + 1 < n_ && с_[и_ + 1] == ожидаемый; }
    // The line feed at index `где` has been consumed.
    void новая_строка(std::size_t где) {
        ++строка_;
        перевод_ = где;
        токены_.перевод_строки(где);
    }

    // Records the error that ends lexing; returns the kind a failed reader gives back.
    ВидТокена отказ(std::string сообщение, std::uint64_t строка, std::uint64_t столбец) {
        ошибка_ = ОшибкаЛексера{std::move(сообщение), строка, столбец};
        return ВидТокена::КонецФайла;
    }

    std::uint8_t класс(char32_t с) const { return с < предел_таблицы ? классы_[с] : вычислить_класс(с); }

    void пропустить_пробелы_и_комментарии() {
        std::size_t и = и_;
        while (и < n_) {
            const char32_t с = с_[и];
            if (с == ' ') {  // the usual case, ahead of the table
                ++и;
                continue;
            }
            const std::uint8_t к = класс(с) & маска_класса;
            if (к == Пробельный) {
                ++и;
            } else if (к == ПереводСтроки) {
                новая_строка(и++);
            } else if (с == '/' && и + 1 < n_ && с_[и + 1] == '/') {
                // Up to the line feed, which is then ordinary whitespace.
                и += 2;
                while (и < n_ && с_[и] != '\n') ++и;
            } else if (с == '/' && и + 1 < n_ && с_[и + 1] == '*') {
                и = пропустить_блочный_комментарий(и + 2);
            } else {
                break;
            }
        }
        и_ = и;
    }

    // From the index after "/*" to the index after the first "*/", or to the end of the input.
    std::size_t пропустить_блочный_комментарий(std::size_t и) {
        for (; и < n_; ++и) {
            const char32_t с = с_[и];
            if (с == '*' && и + 1 < n_ && с_[и + 1] == '/') return и + 2;
            if (с == '\n') новая_строка(и);
        }
        return и;
    }

    // The kind of the token here, consumed; on an error, records it.
    ВидТокена прочитать_токен() {
        const char32_t с = с_[и_];
        switch (класс(с) & маска_класса) {
            case Буква: return прочитать_имя();
            case Цифра: return прочитать_число();
            default:
                if (с == '"') return прочитать_текст();
                if (const ВидТокена вид = прочитать_знак(); вид != ВидТокена::КонецФайла) return вид;
        }
        std::string сообщение = "неожиданный символ: '";
        дописать_utf8(сообщение, с);
        сообщение += "'";
        return отказ(std::move(сообщение), строка_, столбец());
    }

    // число = цифры ["." цифры]
    ВидТокена прочитать_число() {
        const std::size_t начало = и_;
        std::size_t конец = начало;
        while (конец < n_ && это_ascii_цифра(с_[конец])) ++конец;
        const bool дробное = конец + 1 < n_ && с_[конец] == '.' && это_ascii_цифра(с_[конец + 1]);
        if (дробное) {
            ++конец;
            while (конец < n_ && это_ascii_цифра(с_[конец])) ++конец;
        }
        и_ = конец;  // digits and a point hold no line feed
        const std::span<const char32_t> запись(с_ + начало, конец - начало);
        if (!дробное) {
            // Up to 18 digits always fit; only longer runs are worth converting here.
            if (запись.size() > 18 && !целое_из_цифр(запись))
                return отказ("не удалось разобрать целое число: " + текст_числа(запись), строка_, столбец());
            return ВидТокена::ЦелоеЛит;
        }
        if (!дробное_из_записи(запись))
            return отказ("не удалось разобрать дробное число: " + текст_числа(запись), строка_, столбец());
        return ВидТокена::ДробноеЛит;
    }

    // The ASCII characters of a number as text.
    static std::string текст_числа(std::span<const char32_t> запись) {
        std::string текст(запись.size(), '\0');
        for (std::size_t i = 0; i < запись.size(); ++i) текст[i] = static_cast<char>(запись[i]);
        return текст;
    }

    // текст = '"' { символ | "\" символ } '"'
    // Only the closing quote is looked for, counting lines; the text is built when it is asked for.
    ВидТокена прочитать_текст() {
        const std::uint64_t строка = строка_, столбец_кавычки = столбец();
        std::size_t и = и_ + 1;
        for (;;) {
            if (и >= n_) {
                и_ = и;
                return отказ("незакрытый текстовый литерал", строка, столбец_кавычки);
            }
            const char32_t с = с_[и++];
            if (с == '"') break;
            if (с == '\n') новая_строка(и - 1);
            if (с != '\\') continue;
            if (и >= n_) {
                и_ = и;
                return отказ("незакрытый текстовый литерал (обрыв после \\)", строка, столбец_кавычки);
            }
            if (с_[и++] == '\n') новая_строка(и - 1);
        }
        и_ = и;
        return ВидТокена::ТекстЛит;
    }

    // имя = (буква | "_") { буква | цифра | "_" }
    ВидТокена прочитать_имя() {
        const std::uint8_t* const классы = классы_;
        const char32_t* const символы = с_;
        const std::size_t n = n_, начало = и_;
        std::size_t конец = начало + 1;
        for (; конец < n; ++конец) {
            const char32_t с = символы[конец];
            if (с < предел_таблицы ? !(классы[с] & в_имени) : !(вычислить_класс(с) & в_имени)) break;
        }
        и_ = конец;  // names hold no line feed
        const char32_t первый = символы[начало];
        // Every keyword is at most 15 characters long and begins with a lower-case Russian letter.
        if (первый < первая_буква_слов || первый >= первая_буква_слов + число_букв || конец - начало > 15)
            return ВидТокена::Идентификатор;
        // Encoded with zeros after it, as the keywords are kept; a character beyond two bytes makes no
        // keyword, and is written as a byte no keyword has.
        char буфер[sizeof(Заполненное)] = {};
        std::size_t байт = 0;
        for (std::size_t k = начало; k < конец; ++k) {
            const char32_t с = символы[k];
            if (с < 0x80) {
                буфер[байт++] = static_cast<char>(с);
            } else if (с < 0x800) {
                буфер[байт++] = static_cast<char>(0xC0 | (с >> 6));
                буфер[байт++] = static_cast<char>(0x80 | (с & 0x3F));
            } else {
                return ВидТокена::Идентификатор;
            }
        }
        if (const КлючевоеСлово* к = найти_ключевое_слово(первый, байт, буфер)) return к->вид;
        return ВидТокена::Идентификатор;
    }

    // The kind of the punctuation token here, or КонецФайла when there is none.
    ВидТокена прочитать_знак() {
        const char32_t с = с_[и_];
        // One character, or two when the second one matches.
        const auto один_или_два = [&](char32_t второй, В вид_два, В вид_один) {
            const bool два = следующий_есть(второй);
            и_ += два ? 2 : 1;
            return два ? вид_два : вид_один;
        };
        const auto один = [&](В вид) {
            ++и_;
            return вид;
        };
        switch (с) {
            case '+': return один(В::Плюс);
            case '-': return один_или_два('>', В::Стрелка, В::Минус);
            case '*': return один(В::Звёздочка);
            case '/': return один(В::Слэш);
            case '%': return один(В::Процент);
            case '=': return один_или_два('=', В::РавноРавно, В::Равно);
            case '<': return один_или_два('=', В::МеньшеРавно, В::Меньше);
            case '>': return один_или_два('=', В::БольшеРавно, В::Больше);
            case '!': return один_или_два('=', В::НеРавно, В::Не);
            case '&': return один_или_два('&', В::И, В::БитИ);
            case '|': return один_или_два('|', В::Или, В::БитИли);
            case '^': return один(В::БитИскл);
            case '~': return один(В::БитНе);
            case '?': return один(В::Вопрос);
            case '$': return один(В::Доллар);
            case '{': return один(В::ОткрФигурная);
            case '}': return один(В::ЗакрФигурная);
            case '(': return один(В::ОткрКруглая);
            case ')': return один(В::ЗакрКруглая);
            case '[': return один(В::ОткрКвадратная);
            case ']': return один(В::ЗакрКвадратная);
            case '.': return один(В::Точка);
            case ',': return один(В::Запятая);
            case ';': return один(В::ТочкаЗапятой);
            case ':': return один(В::Двоеточие);
            default: return В::КонецФайла;
        }
    }

    Лексер& л_;
    const std::uint8_t* классы_ = таблица_классов().data();
    const char32_t* с_;
    std::size_t n_;
    std::size_t и_;           // index of the next character
    std::uint64_t строка_;
    std::size_t перевод_;     // index of the last consumed line feed: the column is и_ - перевод_
    СборщикТокенов токены_;
    std::optional<ОшибкаЛексера> ошибка_;  // the first error, which ends lexing
};

}  // namespace

ТокеныИлиОшибка лексический_анализ(Лексер& лексер) { return Проход(лексер, nullptr).выполнить(); }

ТокеныИлиОшибка лексический_анализ_символов(std::u32string символы) {
    auto владение = std::make_shared<const std::u32string>(std::move(символы));
    Лексер лексер(*владение);
    return Проход(лексер, std::move(владение)).выполнить();
}

ТокеныИлиОшибка лексический_анализ_текста(std::string_view текст_utf8) {
    return лексический_анализ_символов(декодировать_utf8_с_заменой(текст_utf8));
}

}  // namespace плома
