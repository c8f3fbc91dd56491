// vkedit: edits a keystroke tutorial on a PC of its own, shown on this terminal or driven
// by a script (VKEDIT_SCRIPT=FILE).
#include "host/program_main.h"
#include "host/command_line.h"
#include "commands/edit_run.h"

namespace {

// Holds the program's name, the short usage and the full help, in that order. The usage stands in
// both texts, so a change to it has to be made twice. The raw string needs its own delimiter,
// "text", because the help contains a closing parenthesis followed by a quote, after (y/n), which
// would end a plain one.
const vk::ProgramText vkedit_text{
    "vkedit",
    "usage: vkedit [<tutorial file name>]\n"
    "       vkedit --help | --version\n",
    R"text(usage: vkedit [<tutorial file name>]
       vkedit --help | --version

Edits a keystroke tutorial: replays it as a learner will see it and stops at
every recorded key until that key (or Space) is pressed. A bare name means a
tutorial in the current folder, else beside the program (lesson is ./lesson.tut
or <program folder>/lesson.tut); a name whose file name has no full stop gets
".tut". Without a name the editor asks for one.

Every run first asks "Change password? (y/n)": n goes on. To leave, hold the
hotkey, then Alt-X, 2, and y to save what you changed (n leaves the tutorial as
it was).

At a stop, hold the hotkey (Ctrl and Alt as shipped; press F12 where the
terminal cannot report held shift keys) for the help screen, then:
  ( )         insert an ignore-delays or a use-delays marker
  [ ]         insert an automatic-keys or a single-key marker
  C, E        write a commentary box with a text editor (E asks which one)
  D           take the commentary box on the screen out
  U           undo a number of stops
  F9          shell out ("exit" returns)
  Alt-X, F10  the exit menu: shell, or leave saving or abandoning the rest
  Esc         back to the wait

Options:
  -h, --help  this text
  --version   the version and when it was built
  --          ends the options: "vkedit -- -name" edits -name.tut
)text"};

}  // namespace

// The editing and the release of its files are handed over as functions, not called here. No table
// of options is passed, as vkplay does, because the help lists only the common ones.
int main(int argc, char** argv) {
    return vk::host::program_main(argc, argv, vkedit_text, vk::edit_tutorial, vk::release_run_files);
}
