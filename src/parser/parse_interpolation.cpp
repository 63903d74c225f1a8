// Text interpolation: a text literal holding "$name", "${…}", "%name%" or "%(…)%" becomes a list of
// text and expression pieces; "%%" is one percent sign. Each embedded expression is lexed and parsed
// on its own (positions inside it are relative to the piece), with a parser of its own whose errors
// come back wrapped in one of the interpolation messages. A dollar written "\$" is a plain character.
#include <algorithm>
#include <utility>

#include "parser/character_classes.h"
#include "parser/grammar.h"
#include "parser/lexer.h"
#include "parser/utf8.h"

namespace плома {

namespace {

// The character starting at byte `i` and its length in bytes (a literal's text is valid UTF-8; a
// stray byte would read as U+FFFD, which no name takes).
struct СимволUtf8 {
    char32_t символ;
    std::size_t длина;
};

СимволUtf8 символ_в(std::string_view текст, std::size_t i) {
    char32_t символ = 0;
    const std::size_t длина = декодировать_символ(текст, i, символ);
    return длина == 0 ? СимволUtf8{U'\uFFFD', 1} : СимволUtf8{символ, длина};
}

// The characters that may open an interpolation ("$") or a percent form ("%").
bool это_особый(char с) { return с == '$' || с == '%'; }

bool это_ascii_буква(char32_t с) { return (с >= 'a' && с <= 'z') || (с >= 'A' && с <= 'Z'); }

// Names inside a text: ASCII letters and "_", and above U+00A9 every alphabetic character (and, after
// the first, every numeric one).
bool начинает_имя(char32_t с) {
    if (с < 0x80) return это_ascii_буква(с) || с == '_';
    return с > 0xA9 && это_буквенный(с);
}

bool продолжает_имя(char32_t с) {
    if (с < 0x80) return это_ascii_буква(с) || (с >= '0' && с <= '9') || с == '_';
    return с > 0xA9 && (это_буквенный(с) || это_числовой(с));
}

bool имя_начинается_в(std::string_view текст, std::size_t i) {
    return i < текст.size() && начинает_имя(символ_в(текст, i).символ);
}

// The byte just past the run of name characters starting at `i`.
std::size_t конец_имени(std::string_view текст, std::size_t i) {
    while (i < текст.size()) {
        const СимволUtf8 с = символ_в(текст, i);
        if (!продолжает_имя(с.символ)) break;
        i += с.длина;
    }
    return i;
}

// The byte of the bracket that closes the one opened just before `i`, or npos.
std::size_t парная_скобка(std::string_view текст, std::size_t i, char открывающая, char закрывающая) {
    std::size_t уровень = 1;
    for (; i < текст.size(); ++i) {
        if (текст[i] == открывающая) {
            ++уровень;
        } else if (текст[i] == закрывающая && --уровень == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string в_кавычках_интерполяции(std::string_view внутреннее) {
    std::string текст = "\"${";
    текст += внутреннее;
    текст += "}\"";
    return текст;
}

class РазборИнтерполяции {
public:
    РазборИнтерполяции(Парсер& п, const Токен& литерал) : п_(п), литерал_(литерал), текст_(литерал.текст) {}

    ВыражениеСВысотой разобрать() {
        std::size_t i = 0;
        while (i < текст_.size()) {
            // A run of plain characters goes into the buffer at once.
            std::size_t особый = i;
            while (особый < текст_.size() && !это_особый(текст_[особый])) ++особый;
            буфер_.append(текст_.substr(i, особый - i));
            i = особый;
            if (i == текст_.size()) break;
            const char с = текст_[i];
            const char следующий = i + 1 < текст_.size() ? текст_[i + 1] : '\0';
            if (с == '$' && !литерал_.доллар_экранирован(i)) {
                if (следующий == '{') {
                    const std::size_t конец = парная_скобка(текст_, i + 2, '{', '}');
                    if (конец == std::string_view::npos) {
                        п_.отказать("незакрытая '${' в интерполяции строки — не хватает закрывающей '}' в \"" +
                                    std::string(текст_) + "\"");
                        return {};
                    }
                    if (!вставить_выражение(текст_.substr(i + 2, конец - i - 2))) return {};
                    i = конец + 1;
                    continue;
                }
                if (имя_начинается_в(текст_, i + 1)) {
                    const std::size_t конец = конец_имени(текст_, i + 1);
                    вставить_имя(текст_.substr(i + 1, конец - i - 1));
                    i = конец;
                    continue;
                }
            } else if (с == '%') {
                if (следующий == '(') {
                    const std::size_t конец = закрывающая_круглая(i + 1);
                    if (конец != std::string_view::npos && конец + 1 < текст_.size() && текст_[конец + 1] == '%') {
                        if (!вставить_выражение(текст_.substr(i + 2, конец - i - 2))) return {};
                        i = конец + 2;
                        continue;
                    }
                } else if (следующий == '%') {
                    буфер_ += '%';
                    i += 2;
                    continue;
                } else if (имя_начинается_в(текст_, i + 1)) {
                    const std::size_t конец = конец_имени(текст_, i + 1);
                    if (конец < текст_.size() && текст_[конец] == '%') {
                        вставить_имя(текст_.substr(i + 1, конец - i - 1));
                        i = конец + 1;
                        continue;
                    }
                }
            }
            буфер_ += с;
            ++i;
        }
        сбросить_буфер();
        if (части_.empty()) return {узел::текст({}), 0};
        if (части_.size() == 1) {
            if (auto* текст = std::get_if<ЧастьИнтерполяции::Текст>(&части_.front().вид)) {
                return {узел::текст(std::move(текст->текст)), 0};
            }
        }
        // Name pieces are leaves one level below the text; expression pieces were held to the limit
        // by their own parse.
        if (!вместить(п_, высота_ + шаг_уровня)) return {};
        return {узел::интерполяция(std::move(части_)), высота_ + шаг_уровня};
    }

private:
    // The ")" that closes the "(" at byte `открывающая`, or npos. Every pair is found in one pass on
    // first use: a "%(" that turns out to be plain text leaves the scan one byte on, so matching each
    // "%(" afresh would read the rest of the text once per "%(".
    std::size_t закрывающая_круглая(std::size_t открывающая) {
        if (закрывающие_.empty()) {
            закрывающие_.assign(текст_.size(), std::string_view::npos);
            std::vector<std::size_t> открытые;
            for (std::size_t i = 0; i < текст_.size(); ++i) {
                if (текст_[i] == '(') {
                    открытые.push_back(i);
                } else if (текст_[i] == ')' && !открытые.empty()) {
                    закрывающие_[открытые.back()] = i;
                    открытые.pop_back();
                }
            }
        }
        return закрывающие_[открывающая];
    }

    void сбросить_буфер() {
        if (буфер_.empty()) return;
        части_.push_back(узел::часть_текст(std::move(буфер_)));
        буфер_.clear();
    }

    void вставить_имя(std::string_view имя) {
        сбросить_буфер();
        части_.push_back(узел::часть_выражение(узел::имя(std::string(имя))));
    }

    bool вставить_выражение(std::string_view внутреннее) {
        сбросить_буфер();
        Итог<ВыражениеСВысотой, ОшибкаИнтерполяции> выражение = разобрать_интерполяцию(внутреннее, п_.глубина + 1);
        if (!выражение) {
            п_.отказать(std::move(выражение.ошибка().сообщение));
            п_.ошибка_фатальна = выражение.ошибка().фатальна;
            return false;
        }
        высота_ = std::max(высота_, выражение->высота);
        части_.push_back(узел::часть_выражение(std::move(выражение->узел)));
        return true;
    }

    Парсер& п_;
    const Токен& литерал_;
    std::string_view текст_;
    std::string буфер_;
    std::vector<std::size_t> закрывающие_;  // by byte: the matching ")" of each "(", once asked for
    std::vector<ЧастьИнтерполяции> части_;
    std::size_t высота_ = 0;
};

}  // namespace

bool есть_интерполяция(std::string_view текст) {
    return текст.find('$') != std::string_view::npos || текст.find('%') != std::string_view::npos;
}

ВыражениеСВысотой разобрать_текстовый_литерал(Парсер& п, const Токен& литерал) {
    if (!есть_интерполяция(литерал.текст)) return {узел::текст(литерал.текст), 0};
    return РазборИнтерполяции(п, литерал).разобрать();
}

Итог<ВыражениеСВысотой, ОшибкаИнтерполяции> разобрать_интерполяцию(std::string_view текст, std::size_t глубина) {
    auto ошибка_в_выражении = [&](const std::string& сообщение, bool фатальна) {
        return неудача(ОшибкаИнтерполяции{
            "ошибка в выражении интерполяции " + в_кавычках_интерполяции(текст) + ": " + сообщение, фатальна});
    };
    ТокеныИлиОшибка токены = лексический_анализ_текста(текст);
    if (!токены) return ошибка_в_выражении(токены.ошибка().сообщение, false);
    Парсер п(std::move(токены).значение());
    п.глубина = глубина;
    if (глубина > наибольшая_глубина_вложенности) вместить(п, 0);
    ВыражениеСВысотой выражение = п.сбой() ? ВыражениеСВысотой{} : разобрать_выражение(п);
    if (п.сбой()) return ошибка_в_выражении(п.ошибка->сообщение, п.ошибка_фатальна);
    if (!п.проверить(ВидТокена::КонецФайла)) {
        return неудача(ОшибкаИнтерполяции{"лишние символы после выражения в интерполяции " +
                                              в_кавычках_интерполяции(текст) +
                                              " — ожидался конец выражения перед закрывающей '}'",
                                          false});
    }
    return выражение;
}

}  // namespace плома
