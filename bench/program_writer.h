// Writing generated programs for the benchmarks: templates with «ключ» placeholders, and line counts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace плома::замеры {

// The template with every «ключ» replaced by its value; a guillemet that starts no key stays as it is.
inline std::string подставить(std::string_view шаблон,
                              const std::vector<std::pair<std::string_view, std::string>>& замены) {
    std::string итог;
    итог.reserve(шаблон.size() + 256);
    while (!шаблон.empty()) {
        const std::size_t начало = шаблон.find("«");
        if (начало == std::string_view::npos) break;
        итог += шаблон.substr(0, начало);
        шаблон.remove_prefix(начало);
        bool найдено = false;
        for (const auto& [ключ, значение] : замены) {
            if (шаблон.starts_with(ключ)) {
                итог += значение;
                шаблон.remove_prefix(ключ.size());
                найдено = true;
                break;
            }
        }
        if (!найдено) {  // an ordinary guillemet
            итог += "«";
            шаблон.remove_prefix(std::string_view("«").size());
        }
    }
    итог += шаблон;
    return итог;
}

inline std::size_t число_строк(std::string_view текст) {
    return static_cast<std::size_t>(std::count(текст.begin(), текст.end(), '\n'));
}

}  // namespace плома::замеры
