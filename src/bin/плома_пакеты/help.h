// The help text of `плома_пакеты`.
#pragma once

#include <string>

namespace плома {

std::string текст_справки();
void напечатать_справку();

}  // namespace плома
