// What each program's --help offers is what the README tells a user: every option named in
// a program's help appears in the README.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/files.h"

namespace vk::test {
namespace {

// Collects options into a set, so one that the help prints several times is checked once.
std::set<std::string> options_in(const std::string& help) {
    // The character after an option is only looked at, not consumed, so in "-h|--help" the bar
    // that ends "-h" can still introduce "--help". For "--name=FILE" the capture stops at
    // "--name".
    static const std::regex option(R"((?:^|[\s\[|(])(--?[a-zA-Z][a-zA-Z0-9-]*)(?=[\s\]=,|)]|$))");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1]);
    }
    return found;
}

bool names_option(const std::string& text, const std::string& option) {
    // The hyphen counts as part of a word, so "--no" is not found inside "--no-color". Options
    // from options_in hold only letters, digits and hyphens outside a class, so they need no
    // escaping here.
    std::regex word("(^|[^a-zA-Z0-9-])" + option + "([^a-zA-Z0-9-]|$)");
    return std::regex_search(text, word);
}

class HelpAndReadme : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpAndReadme, EveryOptionOfTheHelpIsInTheReadme) {
    RunResult r = run_program({bin_path(GetParam()), "--help"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string readme = read_file(source_path("README.md"));
    std::set<std::string> options = options_in(r.out);
    // Without this, a help text that yields no options would pass, as the loop would have nothing
    // to check.
    EXPECT_TRUE(options.contains("--help")) << r.out;
    for (const std::string& option : options) {
        EXPECT_TRUE(names_option(readme, option)) << GetParam() << " --help offers " << option
                                                  << ", which the README does not name";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, HelpAndReadme, ::testing::Values("vkedit", "vkplay", "vkrec", "vktut"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace vk::test
