// Versions and intervals. Upper bounds are "the next version" after a prefix of the triple; when
// a part is already the largest 64-bit number the increment carries into the part before it, and
// past the major part the interval simply has no upper bound, so nothing ever wraps to zero.
#include "versions.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "text.h"

namespace плома {

bool ИнтервалВерсий::содержит(const СемантическаяВерсия& версия) const {
  return версия >= нижняя && (!верхняя || версия < *верхняя);
}

bool ИнтервалВерсий::пуст() const { return верхняя && нижняя >= *верхняя; }

std::string текст_версии(const СемантическаяВерсия& версия) {
  return std::to_string(версия.мажор) + "." + std::to_string(версия.минор) + "." + std::to_string(версия.патч);
}

std::string текст_интервала(const ИнтервалВерсий& интервал) {
  if (!интервал.верхняя) return ">=" + текст_версии(интервал.нижняя);
  return ">=" + текст_версии(интервал.нижняя) + ", <" + текст_версии(*интервал.верхняя);
}

namespace {

std::optional<uint64_t> разобрать_число(std::string_view цифры) {
  if (цифры.empty()) return std::nullopt;
  uint64_t значение = 0;
  for (const char c : цифры) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto цифра = static_cast<uint64_t>(c - '0');
    if (значение > (std::numeric_limits<uint64_t>::max() - цифра) / 10) return std::nullopt;
    значение = значение * 10 + цифра;
  }
  return значение;
}

enum class Часть { Мажор, Минор, Патч };

// The least version above every version that shares the given prefix of `версия`:
// X → (X+1).0.0, X.Y → X.(Y+1).0, X.Y.Z → X.Y.(Z+1), carrying on overflow.
std::optional<СемантическаяВерсия> следующая(СемантическаяВерсия версия, Часть часть) {
  constexpr uint64_t МАКС = std::numeric_limits<uint64_t>::max();
  if (часть == Часть::Патч) {
    if (версия.патч != МАКС) return СемантическаяВерсия{версия.мажор, версия.минор, версия.патч + 1};
    часть = Часть::Минор;
  }
  if (часть == Часть::Минор) {
    if (версия.минор != МАКС) return СемантическаяВерсия{версия.мажор, версия.минор + 1, 0};
  }
  if (версия.мажор != МАКС) return СемантическаяВерсия{версия.мажор + 1, 0, 0};
  return std::nullopt;
}

}  // namespace

std::optional<СемантическаяВерсия> разобрать_тег_версии(std::string_view текст) {
  if (текст.starts_with('v')) текст.remove_prefix(1);
  текст = текст.substr(0, текст.find_first_of("-+"));
  std::vector<std::string_view> части;
  for (;;) {
    const std::size_t точка = текст.find('.');
    части.push_back(текст.substr(0, точка));
    if (точка == std::string_view::npos) break;
    текст.remove_prefix(точка + 1);
  }
  if (части.size() != 3) return std::nullopt;
  const auto мажор = разобрать_число(части[0]);
  const auto минор = разобрать_число(части[1]);
  const auto патч = разобрать_число(части[2]);
  if (!мажор || !минор || !патч) return std::nullopt;
  return СемантическаяВерсия{*мажор, *минор, *патч};
}

ТребованиеВерсии требование_версии(const std::optional<std::string>& версия) {
  if (!версия) return {};
  const std::string_view текст = *версия;
  if (текст.starts_with('~') || текст.starts_with('^')) {
    const auto нижняя = разобрать_тег_версии(текст.substr(1));
    if (!нижняя) return {};
    if (текст[0] == '~')
      return {ВидТребования::Тильда, ИнтервалВерсий{*нижняя, следующая(*нижняя, Часть::Минор)}};
    const Часть часть = нижняя->мажор > 0 ? Часть::Мажор : нижняя->минор > 0 ? Часть::Минор : Часть::Патч;
    return {ВидТребования::Крышка, ИнтервалВерсий{*нижняя, следующая(*нижняя, часть)}};
  }
  const auto точная = разобрать_тег_версии(текст);
  if (!точная) return {};
  return {ВидТребования::Точная, ИнтервалВерсий{*точная, следующая(*точная, Часть::Патч)}};
}

ИнтервалВерсий пересечение(const ИнтервалВерсий& а, const ИнтервалВерсий& б) {
  ИнтервалВерсий итог{std::max(а.нижняя, б.нижняя), std::nullopt};
  if (а.верхняя && б.верхняя) итог.верхняя = std::min(*а.верхняя, *б.верхняя);
  else итог.верхняя = а.верхняя ? а.верхняя : б.верхняя;
  return итог;
}

}  // namespace плома
