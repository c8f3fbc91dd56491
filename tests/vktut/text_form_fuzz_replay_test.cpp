// A short run of the text form's fuzz target inside the ordinary tests: seeded mutations
// of a text that builds, and random bytes as a tutorial.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/text_form_fuzz_entry.h"

namespace vk::test {
namespace {

// The mutations start from this text, which names many record words, so that a damaged line still
// gets past the first word and into the reading of its operands.
const std::string valid =
    "text 1,1 \"╔══ Files ══╗\"\ncolor 1,1 1F*13\ncursor 2,3\nkey F1\ndelay 5\n"
    "hline @160 80 C4\nrect 3,3 4x2 \"x\"\nmove 4 from 1,1 to 2,1\ndata 41*3 \"a\\0\"\n"
    "password \"pw\"\nmarker auto-keys\ncommentary 10x3 at 2,2 \"note\"\ntype \"hi\" delay 1\n"
    "command 07\nfiller 07 20\nhex 0F 1E\n";

// Fragments that mean something to the text form: open quotes, half escapes, counts such as *0 and
// *99999. "\xE2\x95" is the first two bytes of a three-byte UTF-8 box character, so it leaves a
// broken sequence.
const std::string pieces[] = {"\"", "\\", "\\x", "\\xZZ", "*", "*0", "*99999", "@", "@-1", ",",
                              "x", "0", "300", "\n", " ", "#", "key ", "text ", "\xE2\x95",
                              "from", "to", "delay", ":"};

std::string mutated(std::string text, std::mt19937& random) {
    for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) {
        // The range includes text.size(), so an insertion can append. Erasing there removes
        // nothing, but overwriting needs the bounds check below.
        std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
        switch (random() % 3) {
            case 0: text.insert(at, pieces[random() % std::size(pieces)]); break;
            case 1: text.erase(at, random() % 6); break;
            default: if (at < text.size()) text[at] = static_cast<char>(random()); break;
        }
    }
    return text;
}

TEST(TextFormFuzzReplay, RandomTextsAndStreamsBuildOrFailCleanlyAndRoundTrip) {
    std::mt19937 random(20261222);
    for (int i = 0; i < 2000; ++i) {
        std::string input;
        // One input in three is 0 to 299 raw bytes; the other two are mutated text.
        if (i % 3 == 2) {
            input.resize(random() % 300);
            for (char& c : input) c = static_cast<char>(random());
        } else {
            input = mutated(valid, random);
        }
        vk::fuzz::text_form_bytes(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

}  // namespace
}  // namespace vk::test
