// vkplay: plays a keystroke tutorial for a learner on a PC of its own, shown on this
// terminal or driven by a script (VKEDIT_SCRIPT=FILE).
#include "host/program_main.h"
#include "play/play_run.h"
#include "host/command_line.h"
#include "stream/learner_rules.h"

#include <string>

namespace {

// The usage lines stand both in the short text and at the head of the help, and must be changed
// together. The range that apply_options names in its message, 0 to 1000, is not in the help.
const vk::ProgramText vkplay_text{
    "vkplay",
    "usage: vkplay [--no-hints] [--key-pace TICKS] [<tutorial file name>]\n"
    "       vkplay --help | --version\n",
    R"(usage: vkplay [--no-hints] [--key-pace TICKS] [<tutorial file name>]
       vkplay --help | --version

Plays a keystroke tutorial for a learner: the screen as it was recorded, and at
every recorded key a stop until that key (or Space) is pressed, its name shown
at the right end of the bottom row. A bare name means a tutorial in the current
folder, else beside the program (lesson is ./lesson.tut or <program
folder>/lesson.tut); a name whose file name has no full stop gets ".tut".
Without a name the player asks for one. It never writes a file.

A commentary box waits for Space, Esc or Enter. Hold the hotkey (Ctrl and Alt
as shipped; press F12 where the terminal cannot report held shift keys) for the
menu: restart, back one stop, go to stop N, quit; Esc returns.

Options:
  --no-hints        name the key only after a wrong one (a quiz)
  --key-pace TICKS  ticks before each automatic key that was recorded without
                    delays (default 3, 0 types them at once; a tick is 55 ms)
  -h, --help        this text
  --version         the version and when it was built
  --                ends the options: "vkplay -- -name" plays -name.tut
)"};

// The second value says whether the option takes an argument: --key-pace does, --no-hints does
// not.
const vk::DeclaredOption vkplay_options[] = {{"--no-hints", false}, {"--key-pace", true}};

// Writes the options into the shared vk::learner_options(). An empty result means that they were
// accepted; any other text is the reason for refusing them.
std::string apply_options(const vk::CommandLine& line) {
    vk::LearnerOptions& options = vk::learner_options();
    if (line.value("--no-hints")) options.hints = false;
    if (const auto pace = line.value("--key-pace")) {
        const auto ticks = vk::ticks_from_text(*pace);
        // Tests whether there is a number, not whether it is zero, so "--key-pace 0" passes and
        // means typing at once. A refused text leaves the pace as it was.
        if (!ticks) return "--key-pace needs a number of ticks from 0 to 1000, not '" + *pace + "'";
        options.key_pace_ticks = *ticks;
    }
    return {};
}

}  // namespace

// The option table and apply_options go in together, since the function looks up the names that
// the table declares.
int main(int argc, char** argv) {
    return vk::host::program_main(argc, argv, vkplay_text, vk::play_tutorial, vk::release_play_files,
                                  {vkplay_options, apply_options});
}
