// Several writing commands at one stop: each goes in front of the step that waits, behind
// what was written there before; nothing the author wrote vanishes unasked, and the
// markers in the file give the modes the run ends with.
#include <gtest/gtest.h>

#include <cstring>

#include "commands/commentary_edit.h"
#include "stream/editor_state.h"
#include "session.h"

namespace vk::test {
namespace {

const std::string key_A = bytes({0x0F, 0x1E, 0x41});
const std::string hi_box = bytes({0x09, 0xFD, 'H', 'i', 0x00, 0x06, 0x03, 0x05, 0x04});

std::string hello_box(int column, int row) {
    return bytes({0x09, 0xFD, 'H', 'e', 'l', 'l', 'o', 0x00, 0x09, 0x03, column, row});
}
std::string marker(int sub_code) { return bytes({0x09, sub_code}); }

struct OrderCase {
    const char* name;
    std::string tutorial;
    const char* script;
    std::string expected;
    const char* exchange_file;  // what VKEDIT.TMP holds afterwards: C reads it and removes it, D writes it
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

const char* const hotkey = "hold A\nhold\n";

std::string cmd(const char* key) { return std::string(hotkey) + "key " + key + "\n"; }

const OrderCase order_cases[] = {
    {"TwoMarkersAtAKeyWait", key_A, "( [ A", marker(0xFC) + marker(0xFF) + key_A, ""},
    {"MarkerThenCommentary", key_A, "( c =Esc A", marker(0xFC) + hello_box(1, 1) + key_A, ""},
    {"MarkerAtANewBoxFixesItAndGoesBehind", key_A, "c =Right ( A", hello_box(2, 1) + marker(0xFC) + key_A,
     ""},
    {"SecondCommentaryAtANewBoxGoesBehind", key_A, "c =Down c =Esc A", hello_box(1, 2) + hello_box(1, 1) + key_A,
     ""},
    {"DeleteANewBox", key_A, "c d A", key_A, "Hello"},
    {"MarkerAtABoxThenDelete", hi_box + key_A, "( d A", marker(0xFC) + key_A, "Hi"},
    {"TwoMarkersAtABoxShowItAgain", hi_box + key_A, "( ) =Esc A", marker(0xFC) + marker(0xFB) + hi_box + key_A, ""},
    {"CommentaryAtABox", hi_box + key_A, "c =Esc =Esc A", hello_box(1, 1) + hi_box + key_A, ""},
};

// "( c =Esc A": a bare word is a command key given with the hotkey; =K is a plain key.
std::string script_of(const char* words) {
    std::string out;
    std::string w;
    auto flush = [&] {
        if (w.empty()) return;
        out += w[0] == '=' ? "key " + w.substr(1) + "\n" : (w == "A" ? std::string("key A\n") : cmd(w.c_str()));
        w.clear();
    };
    for (const char* p = words;; ++p) {
        if (*p == ' ' || *p == '\0') {
            flush();
            if (*p == '\0') break;
        } else {
            w += *p;
        }
    }
    return out;
}

class OrderAtOneStop : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderAtOneStop, NothingVanishesAndTheModesAgree) {
    const OrderCase& c = GetParam();
    Session s;
    s.script("ed", "printf 'Hello' > VKEDIT.TMP\n");
    commentary_edit.ask_editor_names = 0;
    std::strcpy(commentary_edit.editor_program, "./ed");
    s.start(c.tutorial);
    s.steps(script_of(c.script));
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(hex(s.tutorial()), hex(c.expected));
    EXPECT_EQ(read_file(s.dir / "VKEDIT.TMP"), c.exchange_file);
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_FALSE(s.beeped());
    EXPECT_EQ((Modes{editor.ignore_delays, editor.key_mode}), modes_after_reading(s.dir / "t.tut"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderAtOneStop, ::testing::ValuesIn(order_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk::test
