// Template filling for analyser messages.
#include "semantic/messages.h"

namespace плома {

std::string сообщение(std::string_view шаблон, std::initializer_list<std::string_view> значения) {
    std::string вывод;
    вывод.reserve(шаблон.size() + 32);
    auto следующее = значения.begin();
    for (std::size_t i = 0; i < шаблон.size(); ++i) {
        // Once the values run out, further "{}" pairs are copied literally, and surplus values are
        // ignored. Inserted text is not scanned again, so a "{}" inside a value survives.
        if (шаблон[i] == '{' && i + 1 < шаблон.size() && шаблон[i + 1] == '}' && следующее != значения.end()) {
            вывод += *следующее++;
            ++i;
        } else {
            вывод += шаблон[i];
        }
    }
    return вывод;
}

}  // namespace плома
