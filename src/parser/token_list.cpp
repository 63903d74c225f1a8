// Reading the compact token list: positions from the line starts, payloads from the characters by
// the lexer's own rules (the lexer has already checked that every number converts and every text
// literal is closed).
#include "parser/token_list.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <limits>
#include <system_error>

#include "parser/large_pages.h"
#include "parser/utf8.h"

namespace плома {

std::uint64_t ВозрастающийРяд::старшая_половина(std::size_t i) const {
    // The last change at or before element i; before the first change the high half is 0.
    const auto после = std::upper_bound(смены_.begin(), смены_.end(), i,
                                        [](std::size_t индекс, const Смена& смена) { return индекс < смена.с; });
    return после == смены_.begin() ? 0 : std::prev(после)->старшая;
}

void ВозрастающийРяд::reserve(std::size_t число) {
    младшие_.reserve(число);
    посоветовать_большие_страницы(младшие_.data(), число * sizeof(std::uint32_t));
}

СборщикТокенов::СборщикТокенов(std::span<const char32_t> символы, std::shared_ptr<const std::u32string> владение,
                               std::uint64_t позиция, std::uint64_t строка, std::uint64_t столбец,
                               std::size_t ожидается_токенов) {
    с_.владение_ = std::move(владение);
    с_.символы_ = символы;
    с_.первая_строка_ = строка;
    с_.начало_первой_строки_ = позиция;
    с_.первый_столбец_ = столбец;
    с_.виды_.reserve(ожидается_токенов);
    посоветовать_большие_страницы(с_.виды_.data(), ожидается_токенов);
    с_.начала_.reserve(ожидается_токенов);
    с_.концы_.reserve(ожидается_токенов);
}

std::uint64_t СписокТокенов::строка_символа(std::uint64_t индекс) const {
    // The line number past the first is the count of line starts at or before the index.
    const std::vector<std::uint64_t>& н = начала_строк_;
    std::size_t k = последняя_строка_;
    const auto на_строке = [&](std::size_t к) { return (к == 0 || н[к - 1] <= индекс) && (к == н.size() || индекс < н[к]); };
    if (!на_строке(k)) {
        if (k < н.size() && на_строке(k + 1)) {
            ++k;
        } else {
            k = static_cast<std::size_t>(std::upper_bound(н.begin(), н.end(), индекс) - н.begin());
        }
        последняя_строка_ = k;
    }
    return первая_строка_ + k;
}

std::uint64_t СписокТокенов::столбец(std::size_t i) const {
    const std::uint64_t индекс = начала_[i];
    const std::uint64_t строка = строка_символа(индекс) - первая_строка_;
    if (строка == 0) return индекс - начало_первой_строки_ + первый_столбец_;
    return индекс - начала_строк_[строка - 1] + 1;
}

namespace {

// Bytes of the character's UTF-8 form; a value that is not a scalar value is written as U+FFFD.
std::size_t байт_в_utf8(char32_t с) {
    if (с < 0x80) return 1;
    if (с < 0x800) return 2;
    if (с < 0x10000 || с > 0x10FFFF) return 3;
    return 4;
}

bool ниже_единицы(std::string_view запись) {
    for (char цифра : запись) {
        if (цифра == '.') return true;
        if (цифра != '0') return false;
    }
    return true;
}

}  // namespace

std::optional<std::int64_t> целое_из_цифр(std::span<const char32_t> цифры) {
    std::int64_t значение = 0;
    for (const char32_t с : цифры) {
        const int d = static_cast<int>(с - '0');
        if (значение > (std::numeric_limits<std::int64_t>::max() - d) / 10) return std::nullopt;
        значение = значение * 10 + d;
    }
    return значение;
}

std::optional<double> дробное_из_записи(std::span<const char32_t> запись) {
    std::string текст(запись.size(), '\0');  // short ones stay in the string itself
    for (std::size_t i = 0; i < запись.size(); ++i) текст[i] = static_cast<char>(запись[i]);
    double значение = 0;
    const auto [где, код] = std::from_chars(текст.data(), текст.data() + текст.size(), значение);
    if (код == std::errc::result_out_of_range && ниже_единицы(текст)) return 0.0;  // rounds to zero like any tiny decimal
    if (код != std::errc() || где != текст.data() + текст.size()) return std::nullopt;
    return значение;
}

std::string СписокТокенов::текст(std::size_t i) const {
    const std::uint64_t н = начала_[i], к = концы_[i];
    switch (виды_[i]) {
        case ВидТокена::Идентификатор: return в_utf8(std::u32string_view(символы_.data() + н, к - н));
        case ВидТокена::ТекстЛит: return текст_литерала(i, nullptr);
        default: return {};
    }
}

std::string СписокТокенов::текст_литерала(std::size_t i, std::vector<std::uint32_t>* доллары) const {
    // Between the quotes; the lexer has checked that every backslash has its character. Sized first:
    // the text goes into the tree as it is, so its spare capacity would stay there.
    const std::uint64_t н = начала_[i], к = концы_[i];
    std::size_t байт = 0;
    for (std::uint64_t k = н + 1; k + 1 < к; ++k) {
        if (символы_[k] != '\\') {
            байт += байт_в_utf8(символы_[k]);
            continue;
        }
        const char32_t е = символы_[++k];
        const bool простое = е == '"' || е == '\\' || е == 'n' || е == 'r' || е == 't' || е == '$';
        байт += простое ? 1 : 1 + байт_в_utf8(е);
    }
    std::string текст;
    текст.reserve(байт);
    for (std::uint64_t k = н + 1; k + 1 < к; ++k) {
        const char32_t с = символы_[k];
        if (с != '\\') {
            дописать_utf8(текст, с);
            continue;
        }
        const char32_t е = символы_[++k];
        switch (е) {
            case '"': текст += '"'; break;
            case '\\': текст += '\\'; break;
            case 'n': текст += '\n'; break;
            case 'r': текст += '\r'; break;
            case 't': текст += '\t'; break;
            case '$':
                if (доллары) доллары->push_back(static_cast<std::uint32_t>(текст.size()));
                текст += '$';
                break;
            default:
                текст += '\\';
                дописать_utf8(текст, е);
        }
    }
    assert(текст.size() == байт);
    return текст;
}

std::int64_t СписокТокенов::целое(std::size_t i) const {
    const std::uint64_t н = начала_[i];
    return целое_из_цифр(символы_.subspan(н, концы_[i] - н)).value_or(0);
}

double СписокТокенов::дробное(std::size_t i) const {
    const std::uint64_t н = начала_[i];
    return дробное_из_записи(символы_.subspan(н, концы_[i] - н)).value_or(0.0);
}

bool СписокТокенов::логическое(std::size_t i) const { return символы_[начала_[i]] == U'д'; }  // "да" or "нет"

Токен СписокТокенов::токен(std::size_t i) const {
    const ВидТокена вид = виды_[i];
    switch (вид) {
        case ВидТокена::ЦелоеЛит: return целое_лит(целое(i));
        case ВидТокена::ДробноеЛит: return дробное_лит(дробное(i));
        case ВидТокена::ВерноЛит: return верно_лит(логическое(i));
        case ВидТокена::Идентификатор: return идентификатор(текст(i));
        case ВидТокена::ТекстЛит: break;
        default: return токен_вида(вид);
    }
    std::vector<std::uint32_t> доллары;
    std::string текст = текст_литерала(i, &доллары);
    return текст_лит(std::move(текст), std::move(доллары));
}

ТокенСПозицией СписокТокенов::operator[](std::size_t i) const {
    return ТокенСПозицией{токен(i), строка(i), столбец(i), начало(i), конец(i)};
}

}  // namespace плома
