// The rewrite engine. Replacements are collected in three passes — the recorded edits, then the
// angle-bracket lists, then a token scan for comparison and logical operators and interpolated text
// literals — sorted once (stable) and spliced in one pass over the characters. Overlapping stretches
// are tolerated: a replacement whose start lies behind the cursor still adds its text, and no source
// character is copied twice.
#include "converter/rewrite_engine.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_set>
#include <variant>

#include "converter/converter.h"
#include "parser/character_classes.h"
#include "parser/utf8.h"

namespace плома {

namespace {

bool это_пробел_или_таб(char32_t с) { return с == U' ' || с == U'\t'; }

// Wider than what may start a name: digits may continue one but not begin it.
bool это_буквенно_цифровой(char32_t с) { return это_буквенный(с) || это_числовой(с); }

bool начинает_имя(char32_t с) { return с == '_' || это_буквенный(с); }
bool продолжает_имя(char32_t с) { return с == '_' || это_буквенно_цифровой(с); }

// The characters of one call, addressed by the token positions.
class Текст {
public:
    // Decoding makes every index a character index, which is how the token positions are used
    // throughout the engine.
    explicit Текст(std::string_view utf8) : символы_(декодировать_utf8_с_заменой(utf8)) {}

    std::uint64_t длина() const { return символы_.size(); }
    char32_t operator[](std::uint64_t i) const { return символы_[i]; }
    // Both ends are clamped, so a range past the end is shortened and a reversed one comes out
    // empty instead of making `substr` throw.
    std::u32string_view отрезок(std::uint64_t от, std::uint64_t до) const {
        от = std::min(от, длина());
        до = std::clamp(до, от, длина());
        return std::u32string_view(символы_).substr(от, до - от);
    }

    // Start of the token pulled back over the spaces and tabs before it, unless they are indentation
    // (only a line feed or the start of the text before them).
    std::uint64_t начало_с_отступом_назад(std::uint64_t начало) const {
        std::uint64_t п = std::min(начало, длина());
        while (п > 0 && это_пробел_или_таб(символы_[п - 1])) --п;
        // Indentation is left alone by returning the unchanged start. For "а  <" the token starts
        // at 3 and the result is 1; for a line holding "  <" it starts at 2 and stays 2.
        if (п == 0 || символы_[п - 1] == U'\n') return начало;
        return п;
    }
    // False at the very start of the text, where there is nothing to separate from.
    bool нужен_пробел_перед(std::uint64_t начало) const {
        return начало > 0 && начало <= длина() && !это_пробельный(символы_[начало - 1]);
    }
    bool нужен_пробел_после(std::uint64_t конец) const { return конец < длина() && !это_пробельный(символы_[конец]); }
    std::uint64_t после_пробелов(std::uint64_t п) const {
        while (п < длина() && это_пробел_или_таб(символы_[п])) ++п;
        return п;
    }

private:
    std::u32string символы_;
};

// Collects the replacements for one text. It keeps references to the text, tokens and edits, which
// must outlive it, and serves a single run, since `собрать` moves the result out. The passes share
// `обработанные_`: a token listed there has been dealt with by an edit or an angle-bracket list,
// and the final token scan leaves it alone.
class Сборщик {
public:
    Сборщик(const Текст& текст, const СписокТокенов& токены, const std::vector<Правка>& правки,
            ПараметрыПереписи параметры)
        : т_(текст), токены_(токены), правки_(правки), параметры_(параметры) {}

    std::vector<Замена> собрать() {
        // The overload of `правка_текста` is chosen by the edit's kind, so a new kind needs its
        // own overload to compile.
        for (const Правка& правка : правки_) std::visit([&](const auto& в) { правка_текста(в); }, правка.вид);
        угловые_скобки();
        // Must run last, because it relies on the marks left by the two passes before it.
        просмотр_токенов();
        return std::move(замены_);
    }

private:
    bool есть_токен(std::uint64_t индекс) const { return индекс < токены_.size(); }
    // Clamped to the text, so a token position past its end can't lead to reading beyond the
    // characters.
    std::uint64_t начало(std::uint64_t индекс) const { return std::min(токены_.начало(индекс), т_.длина()); }
    // Never before the token's start, so a replacement range can be empty but not reversed.
    std::uint64_t конец(std::uint64_t индекс) const {
        return std::clamp(токены_.конец(индекс), начало(индекс), т_.длина());
    }

    void добавить(std::string текст, std::uint64_t от, std::uint64_t до, std::int64_t порядок,
                  std::uint8_t приоритет) {
        замены_.push_back({std::move(текст), от, до, порядок, приоритет});
    }

    void правка_текста(const Правка::ЗаменитьТокен& п) {
        // Returns before the token is marked as handled, so a skipped operator token can still be
        // turned into a word by the token scan.
        if (параметры_.пропускать_отмеченные_правки && п.отмеченная) return;
        if (!есть_токен(п.токен)) return;
        обработанные_.insert(п.токен);
        const std::uint64_t от = п.убрать_пробелы_перед ? т_.начало_с_отступом_назад(начало(п.токен)) : начало(п.токен);
        std::string текст = п.текст;
        // The space is added only when the next character isn't whitespace already, and never at
        // the end of the text.
        if (п.пробел_после && т_.нужен_пробел_после(конец(п.токен))) текст += ' ';
        добавить(std::move(текст), от, конец(п.токен), 0, приоритет_замены);
    }

    void правка_текста(const Правка::УдалитьТокен& п) {
        if (!есть_токен(п.токен)) return;
        обработанные_.insert(п.токен);
        const std::uint64_t н = начало(п.токен), к = конец(п.токен);
        if (п.с_пробелами_после) {
            добавить({}, н, т_.после_пробелов(к), 0, приоритет_замены);
            return;
        }
        // A token alone on its line takes its indentation and line break with it.
        std::uint64_t строки = н;
        while (строки > 0 && это_пробел_или_таб(т_[строки - 1])) --строки;
        const bool открывает_строку = строки == 0 || т_[строки - 1] == U'\n';
        const std::uint64_t с = т_.после_пробелов(к);
        if (открывает_строку) {
            // On a last line without a line break, the indentation, the token and the trailing
            // blanks go.
            if (с == т_.длина()) return добавить({}, строки, с, 0, приоритет_замены);
            if (т_[с] == U'\n') return добавить({}, строки, с + 1, 0, приоритет_замены);
            if (т_[с] == U'\r') {
                // A carriage return and line feed pair is removed as one break, so no stray line
                // feed is left; a lone carriage return counts as a break too.
                const std::uint64_t до = с + 1 < т_.длина() && т_[с + 1] == U'\n' ? с + 2 : с + 1;
                return добавить({}, строки, до, 0, приоритет_замены);
            }
        }
        // Other code shares the line. After code, the blanks before the token go with it; when the
        // token opens the line, its indentation stays, so "  } х" loses only the brace.
        добавить({}, т_.начало_с_отступом_назад(н), к, 0, приоритет_замены);
    }

    // Several insertions before one token come widest first, after one token narrowest first.
    void правка_текста(const Правка::ОткрытьВызов& п) {
        if (!есть_токен(п.токен)) return;
        const std::uint64_t н = начало(п.токен);
        // A zero-width replacement: start and end are equal, so no source character is consumed.
        // The negated width does the sorting: widths 5 and 2 become -5 and -2, and the wider call
        // opens first. The token isn't marked as handled, so it can still be rewritten itself.
        добавить(п.текст, н, н, static_cast<std::int64_t>(0 - п.охват), приоритет_вставки_перед);
    }

    void правка_текста(const Правка::ЗакрытьВызов& п) {
        if (!есть_токен(п.токен)) return;
        // Inserted at the token's end with the width unnegated, so of widths 2 and 5 the narrower
        // call closes first, mirroring the order of the openings.
        const std::uint64_t к = конец(п.токен);
        добавить(п.текст, к, к, static_cast<std::int64_t>(п.охват), приоритет_вставки_после);
    }

    void правка_текста(const Правка::ОдинПробелПосле& п) {
        if (!есть_токен(п.токен) || !есть_токен(п.токен + 1)) return;
        const std::uint64_t от = конец(п.токен), до = начало(п.токен + 1);
        if (до < от) return;
        // A comment or other text between the two tokens cancels the edit, since replacing the
        // stretch would delete it. If the tokens touch, the stretch is empty and the space is
        // simply inserted.
        for (char32_t с : т_.отрезок(от, до))
            if (!это_пробельный(с)) return;
        добавить(" ", от, до, 0, приоритет_замены);
    }

    void правка_текста(const Правка::УгловыеСкобки&) {}  // the second pass

    // A list stays in symbols when another list opens between its "<" and first comma or between
    // two of its commas: writing it with "из" and "и" would make the nesting ambiguous. A nested
    // list after the last comma reads back the same and is converted with its outer list.
    void угловые_скобки() {
        std::vector<std::uint64_t> открытия;
        for (const Правка& правка : правки_)
            if (const auto* с = std::get_if<Правка::УгловыеСкобки>(&правка.вид)) открытия.push_back(с->открывающая);
        // Sorted for the binary search below; the edits come in recording order, which need not
        // follow the token order.
        std::sort(открытия.begin(), открытия.end());
        const auto есть_открытие_между = [&](std::uint64_t от, std::uint64_t до) {
            // Both bounds are exclusive: `upper_bound` skips the opening at `от` itself, and the
            // comparison leaves out `до`.
            const auto первое = std::upper_bound(открытия.begin(), открытия.end(), от);
            return первое != открытия.end() && *первое < до;
        };

        for (const Правка& правка : правки_) {
            const auto* с = std::get_if<Правка::УгловыеСкобки>(&правка.вид);
            if (!с) continue;
            // One index outside the token list drops the whole edit before anything is marked or
            // added, so a list is never half converted.
            bool верно = есть_токен(с->открывающая) && есть_токен(с->закрывающая);
            for (std::uint64_t запятая : с->запятые) верно = верно && есть_токен(запятая);
            if (!верно) continue;

            // Marked even if the list then stays in symbols; otherwise the token scan would take
            // its "<" and ">" for comparisons and write "меньше" and "больше".
            обработанные_.insert(с->открывающая);
            обработанные_.insert(с->закрывающая);
            for (std::uint64_t запятая : с->запятые) обработанные_.insert(запятая);

            // Checks the stretches from "<" to the first comma and from comma to comma. In
            // "А<Б<В>, Г>" the inner "<" lies before the comma, so the outer list stays in
            // symbols. In "А<Б, В<Г>>" it comes after the last comma, and the whole becomes "А из
            // Б и В из Г". A list without commas has no stretch to check and is always converted.
            bool вложенный_список = false;
            std::uint64_t предыдущая = с->открывающая;
            for (std::uint64_t запятая : с->запятые) {
                вложенный_список = вложенный_список || есть_открытие_между(предыдущая, запятая);
                предыдущая = запятая;
            }
            if (вложенный_список) continue;

            // The range takes in the blanks before "<", so the replacement's own leading space
            // doesn't double them.
            добавить(" из ", т_.начало_с_отступом_назад(начало(с->открывающая)), конец(с->открывающая), 0,
                     приоритет_замены);
            for (std::uint64_t запятая : с->запятые) {
                std::string текст = " и";
                if (т_.нужен_пробел_после(конец(запятая))) текст += ' ';
                добавить(std::move(текст), т_.начало_с_отступом_назад(начало(запятая)), конец(запятая), 0,
                         приоритет_замены);
            }
            const std::uint64_t к = конец(с->закрывающая);
            // In a declaration a space takes the place of ">" before a parenthesis: "имя<Т>("
            // becomes "имя из Т (". Elsewhere ">" just disappears.
            const bool перед_скобкой = с->в_объявлении && к < т_.длина() && т_[к] == U'(';
            добавить(перед_скобкой ? " " : "", т_.начало_с_отступом_назад(начало(с->закрывающая)), к, 0,
                     приоритет_замены);
        }
    }

    // The word of a symbolic comparison or logical operator; nothing when it is written as a word
    // already or is no such operator.
    std::optional<std::string_view> слово_оператора(std::uint64_t индекс) const {
        // The first character tells the spellings apart, because a token of the same kind may come
        // from a symbol or from a word. The two "or equal" kinds are rewritten without this check.
        const std::uint64_t н = токены_.начало(индекс);
        const char32_t первый = н < т_.длина() ? т_[н] : U'\0';
        switch (токены_.вид(индекс)) {
            case ВидТокена::Меньше: return первый == U'<' ? std::optional<std::string_view>("меньше") : std::nullopt;
            case ВидТокена::Больше: return первый == U'>' ? std::optional<std::string_view>("больше") : std::nullopt;
            case ВидТокена::МеньшеРавно: return "не больше";
            case ВидТокена::БольшеРавно: return "не меньше";
            case ВидТокена::И: return первый == U'&' ? std::optional<std::string_view>("и") : std::nullopt;
            case ВидТокена::Или: return первый == U'|' ? std::optional<std::string_view>("или") : std::nullopt;
            case ВидТокена::Не: return первый == U'!' ? std::optional<std::string_view>("не") : std::nullopt;
            default: return std::nullopt;
        }
    }

    void просмотр_токенов() {
        for (std::uint64_t и = 0; и < токены_.size(); ++и) {
            if (обработанные_.contains(и)) continue;
            const std::uint64_t н = начало(и), к = конец(и);
            if (const auto слово = слово_оператора(и)) {
                std::string текст;
                // Spaces are added only where whitespace is missing: "а<б" becomes "а меньше б",
                // while "а < б" keeps the spaces it has.
                if (т_.нужен_пробел_перед(н)) текст += ' ';
                текст += *слово;
                if (т_.нужен_пробел_после(к)) текст += ' ';
                добавить(std::move(текст), н, к, 0, приоритет_замены);
            } else if (токены_.вид(и) == ВидТокена::ТекстЛит && к - н >= 2) {
                // The quotes stay outside the range. The length check above guarantees two
                // characters, so an empty literal yields an empty range, not a reversed one.
                const std::u32string_view внутри = т_.отрезок(н + 1, к - 1);
                // Without a dollar there is nothing to convert, so no replacement is made and the
                // literal is copied with the surrounding source.
                if (внутри.find(U'$') == std::u32string_view::npos) continue;
                добавить(переписать_литерал(внутри), н + 1, к - 1, 0, приоритет_замены);
            }
        }
    }

    // The characters between a literal's quotes with "${…}" written "%(…)%" and "$имя" as "%имя%".
    std::string переписать_литерал(std::u32string_view с) const {
        std::string выход;
        выход.reserve(с.size());
        std::size_t i = 0;
        while (i < с.size()) {
            const char32_t з = с[i];
            if (з == U'\\') {
                // An escape is copied whole and unexamined, so "\$" stays a plain dollar.
                дописать_utf8(выход, з);
                if (i + 1 < с.size()) дописать_utf8(выход, с[i + 1]);
                // May step past the end after a trailing backslash; the loop condition compares
                // with `<`, so that simply ends the scan.
                i += 2;
                continue;
            }
            if (з != U'$' || i + 1 >= с.size()) {
                дописать_utf8(выход, з);
                ++i;
                continue;
            }
            if (с[i + 1] == U'{') {
                // Starts at depth 1 for the brace just seen, so inner pairs don't end the
                // expression. In "${а{б}}" the depth goes to 2 at index 3, back to 1 at 5 and to 0
                // at 6, and the expression passed on is "а{б}".
                std::size_t глубина = 1, j = i + 2;
                for (; j < с.size(); ++j) {
                    if (с[j] == U'{') ++глубина;
                    if (с[j] == U'}' && --глубина == 0) break;
                }
                if (j >= с.size()) {  // no matching "}": the "$" is plain, the "{" is scanned on
                    дописать_utf8(выход, з);
                    ++i;
                    continue;
                }
                выход += "%(";
                выход += выражение_интерполяции(с.substr(i + 2, j - (i + 2)));
                выход += ")%";
                i = j + 1;
                continue;
            }
            if (начинает_имя(с[i + 1])) {
                // Takes the longest run of name characters, so "$имя!" becomes "%имя%!". A dollar
                // before a digit doesn't get here and stays plain.
                std::size_t j = i + 1;
                while (j < с.size() && продолжает_имя(с[j])) ++j;
                выход += '%';
                выход += в_utf8(с.substr(i + 1, j - (i + 1)));
                выход += '%';
                i = j;
                continue;
            }
            дописать_utf8(выход, з);
            ++i;
        }
        return выход;
    }

    // Converts an expression by wrapping it in a small function, running that through the same
    // parser and engine, and cutting the expression back out. Literals inside it are rewritten on
    // the way, so nested interpolations recurse through here. Whenever a step fails, the
    // expression is returned as written.
    std::string выражение_интерполяции(std::u32string_view выражение) const {
        std::string как_написано = в_utf8(выражение);
        if (!параметры_.конвертировать_интерполяцию) return как_написано;
        const std::string обёртка = "функция _в() { вернуть " + как_написано + "; }";
        auto разбор = разобрать_для_конвертера(обёртка);
        if (!разбор) return как_написано;
        const std::string новая = переписать_текст(обёртка, разбор->токены, разбор->правки,
                                                   {параметры_.пропускать_отмеченные_правки, true});
        // These two markers bound the expression in the rewritten wrapper: the first "вернуть " is
        // the wrapper's own, and the last "; конец" is its closing brace after conversion. From
        // "а<б" the part between them is "а меньше б". Changing the wrapper's text means changing
        // them too.
        constexpr std::string_view перед = "вернуть ", после = "; конец";
        const std::size_t от = новая.find(перед), до = новая.rfind(после);
        // The last test keeps the unsigned length below from wrapping around. Offsets and sizes
        // are in bytes, so the first marker counts as 15, not 8.
        if (от == std::string::npos || до == std::string::npos || до < от + перед.size()) return как_написано;
        return новая.substr(от + перед.size(), до - (от + перед.size()));
    }

    const Текст& т_;
    const СписокТокенов& токены_;
    const std::vector<Правка>& правки_;
    ПараметрыПереписи параметры_;
    std::vector<Замена> замены_;
    std::unordered_set<std::uint64_t> обработанные_;
};

}  // namespace

// Stable through the collection index as the last key (std::stable_sort drags a deprecated buffer
// helper of libstdc++ into clang builds).
void упорядочить_замены(std::vector<Замена>& замены) {
    // Sorts indexes rather than the replacements, so each index can serve as the final key and
    // equal entries keep their collection order. The keys before it are start, priority and order
    // number.
    std::vector<std::size_t> порядок(замены.size());
    std::iota(порядок.begin(), порядок.end(), std::size_t{0});
    std::sort(порядок.begin(), порядок.end(), [&](std::size_t и, std::size_t к) {
        const Замена& а = замены[и];
        const Замена& б = замены[к];
        if (а.начало != б.начало) return а.начало < б.начало;
        if (а.приоритет != б.приоритет) return а.приоритет < б.приоритет;
        if (а.порядок != б.порядок) return а.порядок < б.порядок;
        return и < к;
    });
    std::vector<Замена> упорядоченные;
    упорядоченные.reserve(замены.size());
    // Each index occurs exactly once, so no replacement is moved from twice.
    for (std::size_t и : порядок) упорядоченные.push_back(std::move(замены[и]));
    замены = std::move(упорядоченные);
}

std::string переписать_текст(std::string_view текст, const СписокТокенов& токены,
                             const std::vector<Правка>& правки, ПараметрыПереписи параметры) {
    // Declared before the collector, which keeps a reference to it.
    const Текст символы(текст);
    std::vector<Замена> замены = Сборщик(символы, токены, правки, параметры).собрать();
    упорядочить_замены(замены);

    // Where a replacement meets what follows or precedes it, two name characters would fuse into one
    // word ("структура Т {}" would become "структура Тконец"); one space keeps them apart.
    std::string выход;
    выход.reserve(текст.size() + текст.size() / 4);
    char32_t последний = 0;
    bool стык = false;
    // Adds a space only at a seam next to a replacement; characters that were neighbours in the
    // source are never separated.
    const auto на_стыке = [&](char32_t первый) {
        if (стык && продолжает_имя(последний) && продолжает_имя(первый)) выход += ' ';
        стык = false;
    };
    const auto скопировать = [&](std::uint64_t от, std::uint64_t до) {
        const std::u32string_view кусок = символы.отрезок(от, до);
        // An empty piece leaves the pending seam in place, so it is judged against the next text
        // actually written.
        if (кусок.empty()) return;
        на_стыке(кусок.front());
        for (char32_t с : кусок) дописать_utf8(выход, с);
        последний = кусок.back();
    };
    std::uint64_t курсор = 0;
    for (const Замена& з : замены) {
        if (курсор < з.начало) скопировать(курсор, з.начало);
        // Set even for an empty replacement: when a token is deleted between two names, the
        // characters on either side still get a space between them.
        стык = true;
        if (!з.текст.empty()) {
            const std::u32string текст_замены = декодировать_utf8_с_заменой(з.текст);
            на_стыке(текст_замены.front());
            выход += з.текст;
            последний = текст_замены.back();
            стык = true;
        }
        // The cursor never moves back. After a replacement of 2 to 10, one of 5 to 7 adds its text
        // and leaves the cursor at 10, so characters 7 to 9 don't reappear.
        курсор = std::max({курсор, з.начало, з.конец});
    }
    // Copies what follows the last replacement, or the whole text when there were none.
    скопировать(курсор, символы.длина());
    return выход;
}

}  // namespace плома
