/*
 * Runs the configuration reader inside a test and turns its effects into values to compare.
 * Configuration, current folder and environment outlive a single test, so the destructors undo
 * what the constructors changed. A program exit arrives as an exception and becomes a return code;
 * messages are gathered from the console's rows.
 */
#include "config/config_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "pc/program_exit.h"
#include "screen/console.h"

namespace vk::test {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change below, which may invalidate getenv's pointer; left empty, it
    // records that the variable was unset.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ConfigTest::ConfigTest(pc::PcOptions options) : pc(options) {
    reset_configuration();
    old_cwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());
    config.config_path = "vkedit.VK";
    build_blank_line(7);
    clear_screen();
}

ConfigTest::~ConfigTest() {
    // Leaves the temporary folder before the member dir is destroyed.
    std::filesystem::current_path(old_cwd_);
    reset_configuration();
}

std::optional<int> ConfigTest::read_config(const std::string& bytes) {
    write_file(dir / "vkedit.VK", bytes);
    return read_config_file();
}

std::optional<int> ConfigTest::read_config_file() {
    try {
        read_configuration_file();
    } catch (const pc::ProgramExit& exit) {
        return exit.code;
    }
    return std::nullopt;
}

std::vector<std::string> ConfigTest::console_lines() const {
    std::vector<std::string> lines;
    for (int r = 1; r <= 25; ++r) {
        std::string text = pc.row(r);
        if (!text.empty()) lines.push_back(text);
    }
    return lines;
}

std::string ConfigTest::console_output() const {
    std::string out;
    for (const std::string& line : console_lines()) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

std::string ConfigTest::last_line_in_full() const {
    std::vector<std::string> lines = console_lines();
    if (lines.empty()) return "";
    std::string text = lines.back();
    // A row of exactly 80 characters counts as continued below: sizes 12, 80, 80, 5 give 165
    // characters, stopping at the 12.
    for (std::size_t i = lines.size() - 1; i > 0 && lines[i - 1].size() == 80; --i) text = lines[i - 1] + text;
    return text;
}

}  // namespace vk::test
