// The commands `vktut cut`, `vktut retime` and `vktut join`: the tutorials read, their
// passwords asked for, the edit made and checked, the result written. Each reports on
// standard error and returns the exit code (0, 1 when it failed, 2 for a bad command line).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vk::record {

// Where the result goes and what may be read: without `out` the (first) tutorial is
// replaced in place, its old self kept as NAME.bak, as the editor replaces it; `out`
// naming one of the tutorials does the same. A locked tutorial needs its password.
struct EditTarget {
    std::optional<std::string> out;
    std::optional<std::string> password;
    bool force = false;  // an existing `out` that is none of the tutorials is replaced
};

// operands: TUTORIAL, then N or N-M.
int cut_command(const std::vector<std::string>& operands, const EditTarget& target);
// operands: TUTORIAL. speed and max_pause as given on the command line.
int retime_command(const std::vector<std::string>& operands, const std::optional<std::string>& speed,
                   const std::optional<std::string>& max_pause, const EditTarget& target);
// operands: two tutorials or more; target.out is required.
int join_command(const std::vector<std::string>& operands, const EditTarget& target);

}  // namespace vk::record
