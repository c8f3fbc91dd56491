#include "input/show_key_name.h"

#include <cstring>

#include "input/key_names.h"
#include "pc/pc.h"
#include "screen/console.h"

namespace vk {

namespace {

constexpr std::size_t status_field_width = 20;  // columns 61-80, as the status cells save
constexpr const char* or_space = " or Space";

}  // namespace

int show_key_name(KeyCode key) {
    const char* name = key_name(key);
    // A name is shown as text, never read as a format.
    if (!name) {
        status_print("%s", "<Space?>");
        return 0;
    }
    // A key the terminal keeps for itself never comes: Space is the way on.
    bool kept = pc::machine().host().keeps_key(pc::machine(), key);
    if (kept && std::strlen(name) + std::strlen(or_space) <= status_field_width) {
        status_print("%s%s", name, or_space);
    } else {
        status_print("%s", name);
    }
    return 1;
}

}  // namespace vk
