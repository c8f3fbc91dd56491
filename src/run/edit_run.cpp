/*
 * Runs one editing session of a tutorial: it finds the file, passes the password gate, and writes
 * the result to a work file that takes the tutorial's name only at the end. The steps share the
 * global `editor`, which holds the input, the output and the three file names, so each relies on
 * the steps before it. A run that goes through ends in finish_edit, which swaps the files. A
 * cancelled or refused one throws pc::ProgramExit without renaming anything.
 */
#include "run/edit_run.h"

#include <string>

#include "commands/editor_role.h"
#include "config/startup.h"
#include "input/keyboard.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "pc/program_exit.h"
#include "run/editor_state.h"
#include "screen/console.h"
#include "screen/dialog.h"
#include "screen/error_box.h"
#include "screen/video.h"
#include "stream/format.h"
#include "stream/interpreter.h"

namespace vk {

namespace {

using pc::DosFile;

constexpr int name_prompt_size = 76;
constexpr int password_field_size = 60;   // at most 59 characters

// The file-name part of a name: what follows the last backslash, slash or drive colon.
std::size_t file_name_start(const std::string& name) {
    // Keeps a full stop in a folder name from counting as an extension: in "a.b/lesson" the search
    // for one starts at 4.
    std::size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? 0 : cut + 1;
}

// Adds ".tut" where the file-name part has no full stop, and forms the work and backup
// names beside the tutorial.
void form_file_names() {
    std::string& name = editor.tutorial_name;
    std::size_t part = file_name_start(name);
    // The first full stop of the file-name part counts. "lesson" gives dot = 6, so the names
    // become lesson.tut, lesson.$$$ and lesson.bak; "a.b.tut" gives a.$$$ and a.bak.
    std::size_t dot = name.find('.', part);
    if (dot == std::string::npos) {
        dot = name.size();
        name += ".tut";
    }
    editor.work_name = name.substr(0, dot) + ".$$$";
    editor.backup_name = name.substr(0, dot) + ".bak";
}

void open_tutorial() {
    // A name already set is tried first. One that cannot be opened is cleared, so the next pass
    // asks; an empty answer asks again, and a cancelled prompt ends the program.
    for (;;) {
        if (editor.tutorial_name.empty()) {
            char typed[name_prompt_size] = "";
            if (ask_text("Name of tutorial file to update:", typed, name_prompt_size) != 0) {
                throw pc::ProgramExit{1};
            }
            editor.tutorial_name = typed;
            if (editor.tutorial_name.empty()) continue;
        }
        form_file_names();
        editor.tutorial_in = DosFile::open(editor.tutorial_name, DosFile::Access::read, DosFile::Kind::binary);
        if (editor.tutorial_in) {
            // DOS finds a file whatever the case of its name; spelled as it stands on disk,
            // the work file, the backup and the finished tutorial keep the tutorial's case.
            editor.tutorial_name = pc::host_path(editor.tutorial_name);
            form_file_names();
            return;
        }
        show_name_error_box("Could not find tutorial file '%s'", editor.tutorial_name);
        editor.tutorial_name.clear();
    }
}

void create_work_file() {
    editor.work_out = DosFile::open(editor.work_name, DosFile::Access::write, DosFile::Kind::binary);
    if (!editor.work_out) {
        show_name_error_box("Could not open new tutorial file '%s'", editor.work_name);
        throw pc::ProgramExit{1};
    }
}

// Reads the stored password behind 09 FA. False when it is longer than can ever be typed.
bool read_stored_password(std::string& password) {
    // Ends at the zero byte behind the password, or at a negative value from get.
    for (int c; (c = editor.tutorial_in->get()) > 0;) {
        if (password.size() >= static_cast<std::size_t>(max_password_length)) return false;
        password += static_cast<char>(c ^ password_mask);
    }
    return true;
}

// Leaves the input at 0 when there is no password record, otherwise just behind the record.
// offer_password_change relies on that position.
void password_gate() {
    DosFile& in = *editor.tutorial_in;
    if (in.get() != op::command || in.get() != sub::password) {
        in.seek(0);
        return;
    }
    std::string stored;
    if (!read_stored_password(stored)) {
        show_name_error_box("Password of '%s' is too long to be typed", editor.tutorial_name);
        abort_run();
    }
    for (;;) {
        char typed[password_field_size] = "";
        if (ask_password("Enter password: ", typed, password_field_size) != 0) abort_run();
        if (stored == typed) return;
    }
}

// With a new password, its record goes out first and the input stays where the gate left it, so an
// old record is not copied as well. Otherwise the input goes back to 0, and an old record is read
// again with the rest.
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
    // BIOS interrupt 10h with AH = 0Fh returns the current video mode in AL; the screen is
    // selected by it before the first prompt can appear.
    pc::Regs r;
    r.set_ah(0x0F);
    pc::int86(0x10, r);
    select_screen_for_mode(r.al());
    load_configuration(argc, argv);
    open_tutorial();
    create_work_file();
    // The steps above throw ProgramExit directly; from here on there are hooks to take off, which
    // abort_run does before it throws.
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
    // After a failed close no name is touched, so the tutorial stays as it was.
    if (!closed) return;
    // Each step frees the name that the next one needs: lesson.bak goes, lesson.tut becomes
    // lesson.bak, then lesson.$$$ becomes lesson.tut.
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

// main calls this for every ProgramExit, also after abort_run, so each part first checks whether
// there is still something to release.
void release_run_files() {
    if (keyboard.hooks_installed || editor.tutorial_in) remove_hooks();
    if (editor.work_out) {
        editor.work_out->close();
        editor.work_out.reset();
    }
}

}  // namespace vk
