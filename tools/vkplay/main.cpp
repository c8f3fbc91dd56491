// vkplay: plays a keystroke tutorial for a learner on a PC of its own, shown on this
// terminal or driven by a script (VKEDIT_SCRIPT=FILE).
#include "host/program_main.h"
#include "play/play_run.h"
#include "host/command_line.h"

namespace {

const vk::ProgramText vkplay_text{
    "vkplay",
    "usage: vkplay [<tutorial file name>]\n"
    "       vkplay --help | --version\n",
    R"(usage: vkplay [<tutorial file name>]
       vkplay --help | --version

Plays a keystroke tutorial for a learner: the screen as it was recorded, and at
every recorded key a stop until that key (or Space) is pressed. A bare name
means a tutorial in the current folder, else beside the program (lesson is
./lesson.tut or <program folder>/lesson.tut); a name whose file name has no
full stop gets ".tut". Without a name the player asks for one. It never writes
a file.

A commentary box waits for Space, Esc or Enter. Hold the hotkey (Ctrl and Alt
as shipped; press F12 where the terminal cannot report held shift keys) for the
menu: restart, back one stop, go to stop N, quit; Esc returns.

Options:
  -h, --help  this text
  --version   the version and when it was built
  --          ends the options: "vkplay -- -name" plays -name.tut
)"};

}  // namespace

int main(int argc, char** argv) {
    return vk::host::program_main(argc, argv, vkplay_text, vk::play_tutorial, vk::release_play_files);
}
