/*
 * Runs the edit loop inside the test process, with a scripted host supplying the keys and a memory
 * stream catching what the host prints. Creating a session moves the process into a temporary
 * folder and sets a small configuration; start opens the tutorial and work file and installs the
 * hooks, steps queues keys, and run drives the loop to an exit code. The editor, config and
 * local_commands objects are shared by the whole process, so sessions must not overlap.
 * modes_after_reading sends a finished file through the same loop to learn its closing modes.
 */
#include "session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "commands/local_commands.h"
#include "config/configuration.h"
#include "input/keyboard.h"
#include "input/timing.h"
#include "pc/dos_file.h"
#include "pc/program_exit.h"
#include "commands/edit_run.h"
#include "stream/editor_state.h"
#include "support/script_snaps.h"

namespace vk::test {

// The text pointer and size are declared before out_, so their initialisers run first and do not
// overwrite what open_memstream stores there; host comes last because it is given out_.
Session::Session() : out_(open_memstream(&out_text_, &out_size_)), host({}, out_) {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) old_cwd_ = cwd;
    EXPECT_EQ(::chdir(dir.path().c_str()), 0);
    pc.pc.set_host(&host);
    local_commands = LocalCommandState{};
    detect_multitasker();  // the waits then give up their time slices, and virtual time runs
    config.hotkey_mask = 0x08;  // Alt
    config.beep_frequency = 440;
    config.beep_duration = 1;
    config.box_colour = 0x1F;
    config.help_path = dir / "HELP.HLP";
    write_file(config.help_path, "help\r\n");
}

Session::~Session() {
    release_run_files();
    // host is destroyed before pc, so pc must stop pointing at it here.
    pc.pc.set_host(&pc.host);
    local_commands = LocalCommandState{};
    std::fclose(out_);
    std::free(out_text_);
    if (!old_cwd_.empty()) {
        EXPECT_EQ(::chdir(old_cwd_.c_str()), 0);
    }
}

void Session::steps(std::string_view text) {
    std::vector<host::ScriptError> errors;
    auto parsed = host::parse_script(text, errors);
    ASSERT_TRUE(errors.empty()) << errors[0].message;
    for (auto& s : parsed) host.add_step(std::move(s));
}

void Session::command(std::string_view key_name) {
    steps("hold A\nhold\nkey " + std::string(key_name));
}

void Session::start(const std::string& tutorial_bytes) {
    write_file(dir / "t.tut", tutorial_bytes);
    editor.tutorial_name = "t.tut";
    editor.work_name = "t.$$$";
    editor.backup_name = "t.bak";
    using pc::DosFile;
    editor.tutorial_in = DosFile::open(editor.tutorial_name, DosFile::Access::read, DosFile::Kind::binary);
    editor.work_out = DosFile::open(editor.work_name, DosFile::Access::write, DosFile::Kind::binary);
    ASSERT_TRUE(editor.tutorial_in && editor.work_out);
    install_hooks();
}

int Session::run() {
    try {
        copy_loop();
        finish_edit();
        return 0;
    } catch (const pc::ProgramExit& e) {
        release_run_files();
        return e.code;
    }
}

std::string Session::script(const std::string& name, const std::string& body) {
    std::string path = dir / name;
    write_file(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

std::string Session::output() {
    // The stream brings the text pointer and size up to date only when it is flushed or closed.
    std::fflush(out_);
    return std::string(out_text_, out_size_);
}

std::string Session::snap(int index) {
    std::vector<Snap> shown = step_snaps(output());
    return index < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(index)].screen : "";
}

// The caller's files and modes are set aside and put back, so this can follow a run whose own
// modes are still to be compared. With both fast-forward flags set the loop reads to the end
// without keys from the script.
Modes modes_after_reading(const std::string& path) {
    std::uint8_t saved_ignore_delays = editor.ignore_delays;
    std::uint8_t saved_key_mode = editor.key_mode;
    using pc::DosFile;
    auto in = DosFile::open(path, DosFile::Access::read, DosFile::Kind::binary);
    std::string scratch = path + ".replay";
    auto out = DosFile::open(scratch, DosFile::Access::write, DosFile::Kind::binary);
    std::swap(editor.tutorial_in, in);
    std::swap(editor.work_out, out);
    editor.ignore_delays = 0;
    editor.key_mode = single_keys;
    editor.interpreter_state = 0;
    editor.fast_forward = 1;
    editor.fast_forward_to_end = 1;
    copy_loop();
    Modes modes{editor.ignore_delays, editor.key_mode};
    editor.work_out->close();
    std::swap(editor.tutorial_in, in);
    std::swap(editor.work_out, out);
    editor.fast_forward = 0;
    editor.fast_forward_to_end = 0;
    editor.ignore_delays = saved_ignore_delays;
    editor.key_mode = saved_key_mode;
    std::remove(scratch.c_str());
    return modes;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace vk::test
