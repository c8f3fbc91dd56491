// The editor's role in the interpreter: it waits at delays and keys with the author's
// local commands behind the hotkey, lets the author place commentary boxes, and asks
// about markers that would change the mode.
#pragma once

#include "stream/role.h"

namespace vk {

class EditorRole : public Role {
public:
    void delay() override;
    void key_stop(KeyCode key) override;
    void commentary(Commentary box) override;
    bool marker_stays(std::uint8_t sub_code, const char* question) override;
    std::uint8_t hotkey(WaitPoint wait_point) override;
};

// The one editor role of the program.
EditorRole& editor_role();

// Puts every global of the editor back to its state at program start, with the editor's
// role in force (tests and benchmarks start each run so).
void reset_editor_globals();

}  // namespace vk
