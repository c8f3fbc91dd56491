#include "run/edit_run.h"

#include <string>

#include "commands/editor_role.h"
#include "config/startup.h"
#include "input/keyboard.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "pc/program_exit.h"
#include "run/editor_state.h"
#include "run/tutorial_file.h"
#include "screen/console.h"
#include "screen/dialog.h"
#include "screen/error_box.h"
#include "screen/video.h"
#include "stream/format.h"
#include "stream/interpreter.h"

namespace vk {

namespace {

using pc::DosFile;

constexpr int password_field_size = 60;   // at most 59 characters

// Forms the work and backup names beside the tutorial, ".tut" added where it has no
// extension.
void form_file_names() {
    const std::string& name = editor.tutorial_name;
    std::size_t dot = complete_tutorial_extension();
    editor.work_name = name.substr(0, dot) + ".$$$";
    editor.backup_name = name.substr(0, dot) + ".bak";
}

void open_tutorial() {
    open_named_tutorial("Name of tutorial file to update:");
    form_file_names();
}

void create_work_file() {
    editor.work_out = DosFile::open(editor.work_name, DosFile::Access::write, DosFile::Kind::binary);
    if (!editor.work_out) {
        show_name_error_box("Could not open new tutorial file '%s'", editor.work_name);
        throw pc::ProgramExit{1};
    }
}

void password_gate() {
    switch (pass_password_gate(true)) {
        case PasswordGate::open: return;
        case PasswordGate::too_long:
            show_name_error_box("Password of '%s' is too long to be typed", editor.tutorial_name);
            abort_run();
        case PasswordGate::refused: abort_run();
    }
}

void offer_password_change() {
    char typed[password_field_size] = "";
    if (ask_yes_no("Change password? (y/n): ") == 1 &&
        ask_password("Enter new password: ", typed, password_field_size) == 0) {
        feed_byte(op::command);
        feed_byte(sub::password);
        for (const char* p = typed; *p; ++p) feed_byte(static_cast<std::uint8_t>(*p ^ password_mask));
        feed_byte(0x00);
        return;
    }
    editor.tutorial_in->seek(0);
}

}  // namespace

int edit_tutorial(int argc, const char* const* argv) {
    set_role(editor_role());
    pc::Regs r;
    r.set_ah(0x0F);
    pc::int86(0x10, r);
    select_screen_for_mode(r.al());
    load_configuration(argc, argv);
    open_tutorial();
    create_work_file();
    install_hooks();
    password_gate();
    offer_password_change();
    copy_loop();
    finish_edit();
    return 0;
}

void finish_edit() {
    remove_hooks();
    console_reset();
    bool closed = editor.work_out->close();
    editor.work_out.reset();
    if (!closed) return;
    pc::dos_delete(editor.backup_name);
    pc::dos_rename(editor.tutorial_name, editor.backup_name);
    pc::dos_rename(editor.work_name, editor.tutorial_name);
}

void abort_run() {
    while (key_ready()) read_key();
    remove_hooks();
    console_reset();
    if (editor.work_out) {
        editor.work_out->close();
        editor.work_out.reset();
    }
    throw pc::ProgramExit{1};
}

void release_run_files() {
    if (keyboard.hooks_installed || editor.tutorial_in) remove_hooks();
    if (editor.work_out) {
        editor.work_out->close();
        editor.work_out.reset();
    }
}

}  // namespace vk
