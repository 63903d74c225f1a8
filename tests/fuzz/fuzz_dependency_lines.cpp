// Fuzzes the package manager's readers of untrusted text: dependency lines (a downloaded package's
// own "плома.зависимости", the index catalogue), version requirements and tag listings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dependency_lines.h"
#include "tags.h"
#include "versions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace плома;
  const std::string_view текст(reinterpret_cast<const char*>(data), size);
  auto зависимости = разобрать_зависимости(текст);
  if (зависимости) {
    for (const auto& з : *зависимости) {
      if (з.ветка && з.версия) std::abort();
      const auto требование = требование_версии(з.версия);
      if (требование.интервал && требование.интервал->пуст()) std::abort();
      if (требование.интервал) (void)лучший_тег(текст, *требование.интервал);
    }
  }
  (void)лучший_тег(текст, ИнтервалВерсий{{0, 0, 0}, std::nullopt});
  return 0;
}
