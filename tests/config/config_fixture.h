// A test PC with a cleared console, a temporary folder that is the current folder, and
// helpers to write configuration files and read what the console shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "support/config_text.h"
#include "support/files.h"
#include "support/test_pc.h"

namespace vk::test {

// Sets an environment variable (or removes it) for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

class ConfigTest : public ::testing::Test {
  protected:
    explicit ConfigTest(pc::PcOptions options = {});
    ~ConfigTest() override;

    // Writes the file as vkedit.VK in the current folder and reads it. The result is the
    // exit code the reader ended the program with, or nothing when it returned.
    std::optional<int> read_config(const std::string& bytes);
    std::optional<int> read_config_file();

    // The console's rows that hold text, top to bottom.
    std::vector<std::string> console_lines() const;
    std::string console_output() const;  // those rows joined by '\n'
    // The last line the console wrote, its rows that the console wrapped at column 80
    // joined again.
    std::string last_line_in_full() const;

    TestPc pc;
    TempDir dir;

  private:
    std::string old_cwd_;
};

}  // namespace vk::test
