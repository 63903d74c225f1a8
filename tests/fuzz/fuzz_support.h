// What every fuzz target shares: a check that stops the run so that libFuzzer keeps the input.
#pragma once

#include <cstdlib>

namespace плома::фаззинг {

inline void проверить(bool условие) {
    if (!условие) std::abort();
}

}  // namespace плома::фаззинг
