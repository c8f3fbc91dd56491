// The stops of a cast read back, and how a script or a learner passes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/cast_reader.h"

namespace vk::test {

struct CastStop {
    std::string label;               // "<a>", "<F1>", "commentary"
    std::optional<std::string> key;  // the text of the key typed there, if it has one
};

std::vector<CastStop> stops_of(const ReadCast& cast);

// A script that passes every stop with its key, a snap at each: for the built player, or
// for the editor, which first asks whether to change the password.
std::string player_script(const std::vector<CastStop>& stops);
std::string editor_script(const std::vector<CastStop>& stops);

// How many columns at the end of row 25 the editor's screen names the stop's key in.
std::size_t named_columns(const CastStop& stop);

}  // namespace vk::test
