// Keys that terminals keep for themselves, by terminal.
#include "host/terminal/kept_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vk::host {
namespace {

// Checks which key words a terminal family keeps for itself, and how the family is worked out from
// environment variables. The first part is a plain lookup by family and word. The second changes
// the process environment, so its fixture clears the four variables before the test and puts them
// back afterwards, and each case sets one variable, asks, and unsets it again.
TEST(KeptKeys, EachTerminalKeepsItsOwn) {
    struct Case {
        TerminalFamily family;
        std::uint16_t word;
        bool kept;
    };
    // The same word can differ by family: 0C1F is kept by vte, alacritty and foot but not by
    // other.
    const Case cases[] = {
        {TerminalFamily::vte, 0x4400, true},        // F10
        {TerminalFamily::vte, 0x5D00, true},        // Shift-F10
        {TerminalFamily::vte, 0x0C1F, true},        // Ctrl+- (zoom)
        {TerminalFamily::vte, 0x4300, false},       // F9
        {TerminalFamily::konsole, 0x5400, true},    // Shift-F1
        {TerminalFamily::konsole, 0x4400, false},
        {TerminalFamily::urxvt, 0x1F00, true},      // Alt-S
        {TerminalFamily::alacritty, 0x0C1F, true},
        {TerminalFamily::foot, 0x0C1F, true},
        {TerminalFamily::other, 0x4400, false},
        {TerminalFamily::other, 0x0C1F, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminal_keeps_key(c.family, c.word), c.kept)
            << static_cast<int>(c.family) << " " << std::hex << c.word;
    }
}

class FamilyFromEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        // The terminal running the tests may set some of these itself, and such a value could
        // decide a case in place of the variable under test.
        for (const char* name : names) {
            const char* v = std::getenv(name);
            // The text is copied because getenv's pointer may not outlive a change to the
            // environment. An unset variable is stored as nullopt, so it is not restored as an
            // empty one.
            saved_[index(name)] = v ? std::optional<std::string>(v) : std::nullopt;
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (const char* name : names) {
            if (auto& v = saved_[index(name)]) ::setenv(name, v->c_str(), 1);
            else ::unsetenv(name);
        }
    }
    // A name's position here is also its place in saved_.
    static constexpr const char* names[] = {"TERM", "VTE_VERSION", "KONSOLE_VERSION", "ALACRITTY_WINDOW_ID"};
    static std::size_t index(const char* name) {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            // Compares the text, not the pointers.
            if (std::string(names[i]) == name) return i;
        }
        return 0;
    }
    std::optional<std::string> saved_[std::size(names)];
};

TEST_F(FamilyFromEnvironment, ComesFromTheTerminalsOwnVariablesAndTerm) {
    struct Case {
        const char* variable;
        const char* value;
        TerminalFamily family;
    };
    // Since the fixture cleared the rest, one variable alone decides each case. In the last one, a
    // variable that is set but empty counts as absent.
    const Case cases[] = {
        {"VTE_VERSION", "7006", TerminalFamily::vte},
        {"KONSOLE_VERSION", "221203", TerminalFamily::konsole},
        {"TERM", "rxvt-unicode-256color", TerminalFamily::urxvt},
        {"TERM", "alacritty", TerminalFamily::alacritty},
        {"ALACRITTY_WINDOW_ID", "123", TerminalFamily::alacritty},
        {"TERM", "foot", TerminalFamily::foot},
        {"TERM", "xterm-256color", TerminalFamily::other},
        {"VTE_VERSION", "", TerminalFamily::other},
    };
    for (const Case& c : cases) {
        ::setenv(c.variable, c.value, 1);
        EXPECT_EQ(terminal_family_from_environment(), c.family) << c.variable << "=" << c.value;
        ::unsetenv(c.variable);
    }
}

}  // namespace
}  // namespace vk::host
