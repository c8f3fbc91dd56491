#include "password_option.h"

#include <iostream>

namespace vk::vktut {

std::optional<std::string> password_option(const std::optional<std::string>& value) {
    if (!value || *value != "-") return value;
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace vk::vktut
