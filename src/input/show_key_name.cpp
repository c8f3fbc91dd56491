#include "input/show_key_name.h"

#include "input/key_names.h"
#include "screen/console.h"

namespace vk {

int show_key_name(KeyCode key) {
    const char* name = key_name(key);
    // A name is shown as text, never read as a format.
    status_print("%s", name ? name : "<Space?>");
    return name ? 1 : 0;
}

}  // namespace vk
