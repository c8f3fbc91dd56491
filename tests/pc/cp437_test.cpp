// Host names as the PC's screen shows them.
#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace vk::pc {
namespace {

TEST(ScreenTextOfName, ShowsUtf8AsCodePage437OrTheStandIn) {
    struct Case {
        std::string name;
        std::string shown;
    };
    for (const Case& c : {
             Case{"lesson-1.tut", "lesson-1.tut"},
             Case{"\u00f6vning", "\x94vning"},           // the screen has this glyph
             Case{"\u0436\u0443\u043a", "???"},          // and none for these
             Case{"\xC3", "?"},                          // a sequence cut short
             Case{"a\xFF" "b", "a?b"},                   // a byte of no UTF-8 character
             Case{"a\rb\nc\x7F", "a?b?c?"},              // control characters
             Case{"\U0001F600.tut", "?.tut"},
         }) {
        EXPECT_EQ(screen_text_of_name(c.name), c.shown) << c.name;
    }
}

}  // namespace
}  // namespace vk::pc
