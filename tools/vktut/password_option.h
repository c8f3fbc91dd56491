// The password of a locked tutorial as the command line gives it, read one way by every
// vktut command that opens one.
#pragma once

#include <optional>
#include <string>

#include "host/command_line.h"

namespace vk::vktut {

// --password TEXT gives the text. --password - (a line of standard input) and
// --password-file FILE (the file's first line; a pipe will do) keep it off the command
// line, where every user of the machine can read it. At most 4096 bytes are read, so that
// a stream without a line end (/dev/zero) cannot fill memory. `password` stays empty when
// no option gave one. Returns the exit code when the password could not be had, with the
// message on standard error.
std::optional<int> password_option(const CommandLine& line, std::optional<std::string>& password);

}  // namespace vk::vktut
