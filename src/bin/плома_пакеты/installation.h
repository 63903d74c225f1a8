// The command `установить`: breadth-first installation of the whole dependency tree with interval
// intersection, lock reuse, reverse requirements and the lock file.
#pragma once

#include "result.h"

namespace плома {

Результат<void> установить_зависимости(bool обновить_блокировку);

}  // namespace плома
