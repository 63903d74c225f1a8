// Guard of the output files: ".ll", ".o" and the executable are written into the current folder
// under the source's stem, so a loaded source file of the same name (or a link to one) would be
// overwritten by compiler output. The driver checks this before anything is written.
#pragma once

#include <string>

#include "common/result.h"
#include "main/command_line.h"
#include "main/module_loading.h"

namespace плома {

// Refuses when a file the compilation writes is the same file as a loaded source. In library mode
// no executable is written, so only ".ll" and ".o" count.
Итог<void, std::string> проверить_выходные_файлы(const ИменаВывода& имена, bool библиотека,
                                                  const ЗагруженныеФайлы& исходники);

}  // namespace плома
