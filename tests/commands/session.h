// An edit run in-process on a test PC: a tutorial in a temporary folder (also the current
// folder, where the exchange file lies), a script of keys, and the files it leaves.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "host/script/script_host.h"
#include "support/files.h"
#include "support/test_pc.h"

namespace vk::test {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Script steps, one a line (the script host's language). `command` holds the hotkey,
    // lets it go once the help screen is up, and presses the command key.
    void steps(std::string_view text);
    void command(std::string_view key_name);

    // Writes the tutorial t.tut and opens it and the work file t.$$$ as the edit run does.
    void start(const std::string& tutorial);
    // The copy loop and the finish; the exit code (abort 1, script run dry 3).
    int run();
    // A shell script in the folder, made executable.
    std::string script(const std::string& name, const std::string& body);

    std::string tutorial() const { return read_file(dir / "t.tut"); }
    std::string backup() const { return read_file(dir / "t.bak"); }
    std::string work() const { return read_file(dir / "t.$$$"); }
    // What the script host printed: snaps (25 rows each) and speaker changes.
    std::string output();
    std::string snap(int index);  // the 25 screen rows of the index-th snap
    bool beeped() { return output().find("speaker") != std::string::npos; }
    std::size_t steps_left() const { return host.steps_left(); }

    TempDir dir;
    TestPc pc;

private:
    std::string old_cwd_;
    char* out_text_ = nullptr;
    std::size_t out_size_ = 0;
    std::FILE* out_;
    host::ScriptHost host;
};

struct Modes {
    int ignore_delays;
    int key_mode;
    bool operator==(const Modes&) const = default;
};
// The modes that a fresh run ends with after reading the whole tutorial file.
Modes modes_after_reading(const std::string& path);

std::string hex(const std::string& bytes);

}  // namespace vk::test
