// Runs of the built vkplay (and, to compare, vkedit) under the script host, on a tutorial
// in a folder of its own that every player run must leave exactly as it was.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <map>
#include <string>
#include <vector>

#include "support/scripted_run.h"
#include "input/key_code.h"
#include "support/files.h"

namespace vk::test {

// Every file of a folder with its bytes.
inline std::map<std::string, std::string> folder_contents(const std::string& dir) {
    std::map<std::string, std::string> files;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return files;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") files[name] = read_file(dir + "/" + name);
    }
    ::closedir(d);
    return files;
}

// The progress lines ("progress stop N of M") of a run, in order.
inline std::vector<std::string> progress_of(const std::string& out) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = out.find("progress ", at)) != std::string::npos;) {
        std::size_t end = out.find('\n', at);
        lines.push_back(out.substr(at + 9, end - at - 9));
        at = end;
    }
    return lines;
}

// A stop of a tutorial: a keystroke record (its key) or a commentary.
struct Stop {
    bool box = false;
    KeyCode key = 0;
};
// The stops of a tutorial in single-key mode, read with the interpreter itself.
std::vector<Stop> stops_of(const std::string& tutorial_path);
// A key that does not pass this key stop.
inline const char* wrong_key_for(const Stop& stop) { return key_char(stop.key) == 'x' ? "y" : "x"; }

class PlayRun : public ::testing::Test {
protected:
    // DIR/lesson.tut from vktut text.
    void tutorial(const std::string& text) { build_tutorial(text, lesson_dir / "lesson.tut"); }

    // `vkplay DIR/lesson` (or `vkplay` alone with name = false) with the script; the
    // tutorial's folder is compared before and after, byte for byte.
    RunResult play(const std::string& script, bool name = true) {
        auto before = folder_contents(lesson_dir.path());
        RunOptions options;
        options.cwd = lesson_dir.path();
        std::vector<std::string> args = options_given;
        if (name) args.push_back(lesson_dir / "lesson");
        RunResult r = run_on_script("vkplay", script_dir / "steps.txt", script, args, options);
        EXPECT_EQ(folder_contents(lesson_dir.path()), before) << "the player changed the tutorial's folder";
        EXPECT_EQ(r.err.find("left over"), std::string::npos) << r.err;
        return r;
    }

    // `vkedit` on a copy of the tutorial in another folder (the editor writes beside it).
    RunResult edit(const std::string& script) {
        write_file(edit_dir / "lesson.tut", read_file(lesson_dir / "lesson.tut"));
        RunOptions options;
        options.cwd = edit_dir.path();
        return run_on_script("vkedit", script_dir / "edit-steps.txt", script, {edit_dir / "lesson"}, options);
    }

    std::vector<std::string> options_given;  // vkplay's options for play()
    TempDir lesson_dir;
    TempDir script_dir;
    TempDir edit_dir;
};

// "hold CA / hold / key K": the hotkey (Ctrl and Alt as shipped), let go while the menu is
// up, then the menu key.
inline std::string menu(const std::string& key) { return "hold CA\nhold\nkey " + key + "\n"; }

}  // namespace vk::test
