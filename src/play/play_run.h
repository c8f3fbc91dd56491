// The player's run: open the tutorial (writing nothing, anywhere), the password gate, the
// replay for the learner, and the end of the tutorial.
#pragma once

namespace vk {

// argv[0] is the program file's full path, argv[1] the tutorial's name when one is given.
// 0 when the learner leaves at the end or through "quit"; the other ways out end the
// program with exit code 1.
int play_tutorial(int argc, const char* const* argv);

// Closes what the run still holds; for a program that ends by an exception or a signal.
void release_play_files();

}  // namespace vk
