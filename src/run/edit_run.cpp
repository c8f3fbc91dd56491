#include "run/edit_run.h"

#include <string>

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
    std::size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? 0 : cut + 1;
}

// Adds ".tut" where the file-name part has no full stop, and forms the work and backup
// names beside the tutorial.
void form_file_names() {
    std::string& name = editor.tutorial_name;
    std::size_t part = file_name_start(name);
    std::size_t dot = name.find('.', part);
    if (dot == std::string::npos) {
        dot = name.size();
        name += ".tut";
    }
    editor.work_name = name.substr(0, dot) + ".$$$";
    editor.backup_name = name.substr(0, dot) + ".bak";
}

void open_tutorial() {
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
    for (int c; (c = editor.tutorial_in->get()) > 0;) {
        if (password.size() >= static_cast<std::size_t>(max_password_length)) return false;
        password += static_cast<char>(c ^ password_mask);
    }
    return true;
}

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

namespace {

// What the last look past a run of delay records found: in file `file`, every byte from
// `first` up to `end` is a delay record, and `next` (not a delay) stands at `end`. The
// tutorial does not change while it is read, so the run need not be read again for each
// of its delays, nor after a local command sets the input back into it.
struct DelayRun {
    std::uint64_t file = 0;
    std::int32_t first = 0;
    std::int32_t end = 0;
    int next = 0;
};
DelayRun seen_run;

// Reads over delay bytes; gives the first other byte, or -1 at the end of the file.
int read_past_delays(pc::DosFile& in) {
    for (;;) {
        const std::uint8_t* bytes;
        std::size_t n = in.buffered(bytes);
        std::size_t zeros = 0;
        while (zeros < n && bytes[zeros] == op::delay) ++zeros;
        in.skip(zeros);
        if (zeros < n || n == 0) {
            int d = in.get();
            if (d != op::delay) return d;
        }
    }
}

// A delay record at a record start, its 00 just read: looks at the rest of its run.
// Returns the byte to feed in its place (the 00 itself, or the 0F or 0A that follows a run
// that is cut), or -1 at the end of the file, where the whole run is left out.
int look_past_delays() {
    EditorState& e = editor;
    pc::DosFile& in = *e.tutorial_in;
    std::int32_t at = in.tell() - 1;
    DelayRun& run = seen_run;
    bool known = run.file == in.serial() && at >= run.first && at < run.end;
    if (!known) {
        int d = read_past_delays(in);
        if (d < 0) return -1;
        run = {in.serial(), at, in.tell() - 1, d};
    }
    bool cut = run.next == op::keystroke || (run.next == op::cursor_character && e.delays_cut_before_key);
    e.delays_cut_before_key = run.next == op::keystroke ? 1 : 0;
    if (cut) {
        // The run is left out: the record behind it follows the previous record directly.
        if (known) in.seek(run.end + 1);
        return run.next;
    }
    // Only this delay record goes on; the rest of the run follows one at a time.
    if (!known) in.step_back(static_cast<std::size_t>(run.end - at));
    return op::delay;
}

}  // namespace

// Everything is read afresh on every turn: a local command inside feed_byte may have set
// both files back, fed records of its own, or replaced both streams.
void copy_loop() {
    EditorState& e = editor;
    for (;;) {
        InterpreterState state = e.interpreter_state;
        if (state == 0x13 || state == 0xC1) {
            // The data bytes of a text run or data block go in one pass, straight from the
            // input's buffer, as feed_byte would take them one by one.
            const std::uint8_t* buffered;
            if (std::size_t n = e.tutorial_in->buffered(buffered)) {
                e.tutorial_in->skip(feed_data_bytes(buffered, n));
                continue;
            }
        }
        if (state != 0) {
            int c = e.tutorial_in->get();
            if (c < 0) return;
            feed_byte(static_cast<std::uint8_t>(c));
            continue;
        }

        e.in_record_start = e.tutorial_in->tell();
        int c = e.tutorial_in->get();
        if (c == op::delay) c = look_past_delays();
        if (c < 0) return;
        // Fast-forward ends at the first record start, other than a delay, once the key
        // count has reached its target.
        if (c != op::delay && e.fast_forward && !e.fast_forward_to_end && e.key_count >= e.skip_target) {
            e.fast_forward = 0;
        }
        feed_byte(static_cast<std::uint8_t>(c));
    }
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
