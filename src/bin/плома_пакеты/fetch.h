// Fetching one package: a shallow git clone into a private temporary folder, the top-level ".код"
// files copied into пакеты/<имя>/, the package's own dependencies read and its metadata written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dependency_lines.h"
#include "result.h"

namespace плома {

// The dependency carries the decided `версия` (the resolved tag for ranges). Returns the
// package's own dependencies in file order.
Результат<std::vector<Зависимость>> получить_пакет(const Зависимость& зависимость,
                                                   const std::optional<std::string>& запрошен_через);

}  // namespace плома
