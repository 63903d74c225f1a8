// Filling message templates: each "{}" of the template takes the next value, in order. Only the
// exact pair "{}" is a placeholder, so texts such as "'${...}'" or "{ ... }" pass through unchanged.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

namespace плома {

std::string сообщение(std::string_view шаблон, std::initializer_list<std::string_view> значения);

// Decimal form of a count for a placeholder.
template <std::integral Ч>
std::string число(Ч значение) {
    return std::to_string(значение);
}

}  // namespace плома
