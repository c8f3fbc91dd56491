// What the environment tells the terminal host about the terminal it runs in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "host/terminal/terminal_host.h"

namespace vk::host {
namespace {

// Environment saves, clears and restores only the names in this list, so a variable used by a case
// has to be listed here too. One left out would let the developer's own shell decide the result,
// and a value set by one case would still be there in the next.
const char* const variables[] = {"TERM", "COLORTERM", "STY", "TMUX", "NO_COLOR",
                                 "LC_ALL", "LC_CTYPE", "LANG", "VKEDIT_BELL"};

// Runs with exactly these variables of the list set, and puts the old values back.
class Environment {
  public:
    // The old value is copied into a string before unsetenv, because the pointer from getenv need
    // not stay valid after it. A variable that is set but empty gives a non-null pointer, so it is
    // saved and later comes back as empty rather than unset.
    explicit Environment(const std::map<std::string, std::string>& set) {
        for (const char* v : variables) {
            if (const char* old = std::getenv(v)) saved_[v] = old;
            ::unsetenv(v);
        }
        // Runs after the whole list is cleared, so a case sees its own variables and none
        // inherited from the shell. The final 1 lets setenv overwrite.
        for (const auto& [k, v] : set) ::setenv(k.c_str(), v.c_str(), 1);
    }
    // Clears the list before restoring: a variable that a case set but that was unset before is
    // not in saved_, and would otherwise outlive the test.
    ~Environment() {
        for (const char* v : variables) ::unsetenv(v);
        for (const auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
    }

  private:
    std::map<std::string, std::string> saved_;
};

// One environment and the options expected from it. The text in what is printed on failure, since
// the test's own name holds just an index.
struct OptionsCase {
    const char* what;
    std::map<std::string, std::string> env;
    ColourDepth depth;
    Glyphs glyphs;
    bool monochrome;
    KeyDialect dialect;
    bool dumb;
};

const OptionsCase cases[] = {
    {"kitty with a UTF-8 locale",
     {{"TERM", "xterm-kitty"}, {"COLORTERM", "truecolor"}, {"LANG", "C.UTF-8"}},
     ColourDepth::truecolour, Glyphs::utf8, false, KeyDialect::standard, false},
    {"LC_ALL=C wins over a UTF-8 LANG",
     {{"TERM", "xterm"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C"}},
     ColourDepth::ansi16, Glyphs::ascii, false, KeyDialect::standard, false},
    {"no locale at all is C",
     {{"TERM", "xterm"}}, ColourDepth::ansi16, Glyphs::ascii, false, KeyDialect::standard, false},
    {"a UTF-8 locale that is not installed, by its name",
     {{"TERM", "xterm"}, {"LANG", "xx_YY.UTF-8"}},
     ColourDepth::ansi16, Glyphs::utf8, false, KeyDialect::standard, false},
    {"GNU screen with COLORTERM inherited",
     {{"TERM", "screen"}, {"STY", "77.pts-1"}, {"COLORTERM", "truecolor"}, {"LANG", "C.UTF-8"}},
     ColourDepth::ansi16, Glyphs::utf8, false, KeyDialect::standard, false},
    {"NO_COLOR",
     {{"TERM", "xterm"}, {"NO_COLOR", "1"}, {"LANG", "C.UTF-8"}},
     ColourDepth::ansi16, Glyphs::utf8, true, KeyDialect::standard, false},
    {"an empty NO_COLOR is none",
     {{"TERM", "xterm"}, {"NO_COLOR", ""}, {"LANG", "C.UTF-8"}},
     ColourDepth::ansi16, Glyphs::utf8, false, KeyDialect::standard, false},
    {"urxvt",
     {{"TERM", "rxvt-unicode-256color"}, {"LANG", "C.UTF-8"}},
     ColourDepth::ansi16, Glyphs::utf8, false, KeyDialect::rxvt, false},
    {"TERM=dumb",
     {{"TERM", "dumb"}}, ColourDepth::ansi16, Glyphs::ascii, false, KeyDialect::standard, true},
};

class TerminalOptionsFromEnvironment : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(TerminalOptionsFromEnvironment, ReadTheTerminalRight) {
    const OptionsCase& c = GetParam();
    // Has to come before the options are read, and lives to the end of the test body, so the old
    // environment returns even when an expectation fails.
    Environment env(c.env);
    TerminalOptions o = terminal_options_from_environment();
    EXPECT_EQ(o.depth, c.depth) << c.what;
    EXPECT_EQ(o.glyphs, c.glyphs) << c.what;
    EXPECT_EQ(o.monochrome, c.monochrome) << c.what;
    EXPECT_EQ(o.dialect, c.dialect) << c.what;
    EXPECT_EQ(o.dumb, c.dumb) << c.what;
}

// The names come from the index because gtest does not accept the spaces and punctuation found in
// what.
INSTANTIATE_TEST_SUITE_P(Cases, TerminalOptionsFromEnvironment, ::testing::ValuesIn(cases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TerminalHostCreate, RefusesADumbTerminalWithAMessage) {
    // Sets dumb by hand, so this test does not depend on the environment. The message is searched
    // for TERM=dumb rather than compared whole, which leaves its wording free.
    TerminalOptions o;
    o.dumb = true;
    std::string error;
    EXPECT_EQ(TerminalHost::create(o, error), nullptr);
    EXPECT_NE(error.find("TERM=dumb"), std::string::npos) << error;
}

}  // namespace
}  // namespace vk::host
