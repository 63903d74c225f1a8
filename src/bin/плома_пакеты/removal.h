// The command `удалить`: removes one package folder (or a package of the older flat layout),
// refusing while other installed packages still require it unless `--force` is given.
#pragma once

#include <string>

#include "result.h"

namespace плома {

Результат<void> удалить_пакет(const std::string& имя, bool принудительно);

}  // namespace плома
