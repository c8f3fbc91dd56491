// Ending the program from deep inside: thrown once, caught in main (and by tests), so that
// every resource is released on the way out.
#pragma once

namespace vk::pc {

struct ProgramExit {
    int code = 0;
    int signal = 0;  // non-zero: the program ends as if killed by this signal
};

}  // namespace vk::pc
