#include "commands/edit_run.h"

#include <strings.h>

#include <filesystem>
#include <string>

#include "commands/editor_role.h"
#include "config/startup.h"
#include "input/keyboard.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "pc/program_exit.h"
#include "stream/editor_state.h"
#include "run/tutorial_files.h"
#include "run/tutorial_open.h"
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

// What the run did to the files, for its last words.
struct RunFiles {
    bool work_file_made = false;
    bool tutorial_replaced = false;  // by an undo
    bool backup_made = false;        // of the tutorial as the run found it
};
RunFiles run_files;

// A name as the person's terminal may show it: a control byte in a file name must not
// reach the terminal as a control sequence.
std::string shown_name(const std::string& dos_name) {
    std::string name = pc::host_path(dos_name);
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return name;
}

std::string name_beside(const std::string& dos_name) {
    std::string shown = shown_name(dos_name);
    return shown.substr(file_name_start(shown));
}

void say_last_words(const std::string& text) { pc::machine().host().last_words(pc::machine(), text); }

void say_saved() {
    say_last_words(shown_name(editor.tutorial_name) + " saved; the old one is " + name_beside(editor.backup_name));
}

// After an abort the work file holds the run so far; an empty one (a run left at its
// start) holds nothing to speak of.
void say_not_saved() {
    if (!run_files.work_file_made) return;
    std::error_code error;
    auto size = std::filesystem::file_size(pc::host_path(editor.work_name), error);
    std::string tutorial = shown_name(editor.tutorial_name);
    std::string work = name_beside(editor.work_name);
    if (run_files.tutorial_replaced) {
        say_last_words(tutorial + " holds your edits up to the last undo; the rest are in " + work);
    } else if (error || size == 0) {
        say_last_words("nothing saved; " + tutorial + " is as it was");
    } else {
        say_last_words("nothing saved; your edits are in " + work);
    }
}

// Forms the work and backup names beside the tutorial, ".tut" added where it has no
// extension.
void form_file_names() {
    const std::string& name = editor.tutorial_name;
    std::size_t dot = complete_tutorial_extension();
    editor.work_name = name.substr(0, dot) + ".$$$";
    editor.backup_name = name.substr(0, dot) + ".bak";
}

// `vkedit lesson.$$$` would empty the file it is about to read, and `vkedit lesson.bak`
// would delete it as the old backup.
bool named_like_work_file_or_backup() {
    const EditorState& e = editor;
    return strcasecmp(e.tutorial_name.c_str(), e.work_name.c_str()) == 0 ||
           strcasecmp(e.tutorial_name.c_str(), e.backup_name.c_str()) == 0;
}

// Another run editing the same tutorial would lose one author's edits at the other's save.
void lock_or_end() {
    int holder = lock_file(pc::host_path(editor.tutorial_name));
    if (holder == 0) return;
    console_printf("Tutorial file '%.50s' is being edited\r\n", editor.tutorial_name.c_str());
    if (holder > 0) {
        console_printf("by another run of the editor (process %d)\r\n", holder);
    } else {
        console_printf("by another run of the editor\r\n");
    }
    throw pc::ProgramExit{1};
}

// Positions in the tutorial are signed 32 bits.
void refuse_if_too_large() { refuse_too_large_tutorial("edited"); }

// Before the tutorial is opened: not a name that the run would empty or delete, and not a
// tutorial another run edits.
bool may_open() {
    form_file_names();
    if (named_like_work_file_or_backup()) {
        show_name_error_box("'%s' is named like a work file or backup", editor.tutorial_name);
        return false;
    }
    lock_or_end();
    return true;
}

void open_tutorial() {
    open_named_tutorial({"Name of tutorial file to update:", may_open, refuse_if_too_large});
    form_file_names();
}

// A work file left by a run that did not finish holds the only copy of its edits: it is
// kept under another name, never overwritten.
void keep_earlier_work_file() {
    std::string work = pc::host_path(editor.work_name);
    // Another tutorial may share the work file's name (lesson.tut and lesson.txt): a work
    // file that another run holds is in use, not stale.
    if (int holder = lock_file(work)) {
        console_printf("Work file '%.50s' is in use\r\n", editor.work_name.c_str());
        if (holder > 0) console_printf("by another run of the editor (process %d)\r\n", holder);
        throw pc::ProgramExit{1};
    }
    std::string kept;
    if (!keep_stale_work_file(work, kept)) {
        console_printf("Could not keep the work file of an earlier run:\r\n%.77s\r\n", editor.work_name.c_str());
        throw pc::ProgramExit{1};
    }
    if (!kept.empty()) {
        std::size_t name = file_name_start(kept);
        console_printf("The work file of an earlier run is kept as '%.30s'\r\n", kept.c_str() + name);
    }
}

void create_work_file() {
    keep_earlier_work_file();
    if (!open_work_file()) {
        show_name_error_box("Could not open new tutorial file '%s'", editor.work_name);
        throw pc::ProgramExit{1};
    }
    run_files.work_file_made = true;
}

void password_gate() {
    switch (pass_password_gate(true)) {
        case PasswordGate::open:
            abort_if_tutorial_unreadable();
            return;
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
    run_files = RunFiles{};
    set_role(editor_role());
    pc::Regs r;
    r.set_ah(0x0F);
    pc::int86(0x10, r);
    select_screen_for_mode(r.al());
    editor.tutorial_name = load_configuration(argc, argv);
    open_tutorial();
    create_work_file();
    install_hooks();
    password_gate();
    offer_password_change();
    copy_loop();
    finish_edit();
    return 0;
}

bool open_work_file() {
    editor.work_out = DosFile::open(editor.work_name, DosFile::Access::write, DosFile::Kind::binary,
                                    editor.tutorial_in->permission_bits());
    if (!editor.work_out) return false;
    editor.work_out->take_permissions_of(*editor.tutorial_in);
    lock_file(pc::host_path(editor.work_name));
    return true;
}

void abort_if_tutorial_unreadable() {
    if (!editor.tutorial_in || !editor.tutorial_in->failed()) return;
    show_name_error_box("Could not read tutorial file '%s'", editor.tutorial_name);
    abort_run();
}

// The work file is whole on disk before anything is renamed; the tutorial as the run found
// it then gets the backup's name beside its own (at the first replacement of the run only:
// a later one keeps that backup), and the work file takes the tutorial's name in one step.
// A failure at any point leaves the tutorial as it was and the work file on disk.
void put_work_file_in_place() {
    bool closed = editor.work_out->close();
    editor.work_out.reset();
    if (!closed) {
        show_error_box("Could not close tutorial file!");
        abort_run();
    }
    std::string tutorial = pc::host_path(editor.tutorial_name);
    std::string backup = pc::host_path(editor.backup_name);
    std::string work = pc::host_path(editor.work_name);
    if (!run_files.backup_made) {
        if (!make_backup(tutorial, backup)) {
            show_name_error_box("Could not make backup file '%s'", backup);
            abort_run();
        }
        run_files.backup_made = true;
    }
    if (const char* failure = replace_tutorial(work, tutorial)) {
        show_name_error_box(failure, tutorial);
        abort_run();
    }
    drop_old_locks(tutorial);
    run_files.tutorial_replaced = true;
}

void finish_edit() {
    abort_if_tutorial_unreadable();
    put_work_file_in_place();
    remove_hooks();
    editor.close_input();
    console_reset();
    say_saved();
}

void abort_run() {
    while (key_ready()) read_key();
    remove_hooks();
    editor.close_input();
    console_reset();
    if (editor.work_out) {
        editor.work_out->close();
        editor.work_out.reset();
    }
    say_not_saved();
    throw pc::ProgramExit{1};
}

void release_run_files() {
    remove_hooks();
    editor.close_input();
    if (editor.work_out) {
        editor.work_out->close();
        editor.work_out.reset();
    }
}

}  // namespace vk
