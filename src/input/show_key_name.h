#pragma once

#include "input/key_code.h"

namespace vk {

// Shows the key's name at the right end of row 25: 1 when it has a name, else 0 with
// "<Space?>" shown in its place.
int show_key_name(KeyCode key);

}  // namespace vk
