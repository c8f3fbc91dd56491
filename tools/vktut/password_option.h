// The password of a locked tutorial as the command line gives it, read one way by every
// vktut command that opens one.
#pragma once

#include <optional>
#include <string>

namespace vk::vktut {

// --password TEXT gives the text; --password - reads one line from standard input, so
// that the password need not stand on a command line.
std::optional<std::string> password_option(const std::optional<std::string>& value);

}  // namespace vk::vktut
