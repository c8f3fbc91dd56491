// Configuration files for tests: the 26 values of one that reads without a fault, and
// variations of it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vk::test {

// The 26 parameter values of a file that reads without a fault.
std::array<std::string, 26> standard_values();

// A title line, then the lines, each ended by `eol`.
std::string config_text(const std::vector<std::string>& lines, const std::string& eol = "\n");
std::string standard_config(const std::string& eol = "\n");
// The standard file with parameter n's line replaced by `line`.
std::string config_with(int n, const std::string& line, const std::string& eol = "\n");

}  // namespace vk::test
