// A short run of the configuration fuzz target inside the ordinary tests: a few thousand
// seeded random files, some of them mutations of a valid file, some plain noise.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "config/config_fixture.h"
#include "support/config_fuzz_entry.h"

namespace vk::test {
namespace {

// Pieces that reach the reader's corners: escapes, quotes, line ends, the text's ends.
const std::string pieces[] = {"\"",    "\\",   "\\0x", "\\D",         "\\D99999.",  "\n", "\r\n",
                              "\x1A",  {'\0'}, " ",    "\t",          "%s",         "%%", "/",
                              "1F/70", "CA",   "YES",  "-2147483648", "99999999999"};

std::string mutated(std::string text, std::mt19937& random) {
    std::uniform_int_distribution<int> edits(1, 8);
    for (int n = edits(random); n > 0; --n) {
        std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
        switch (random() % 4) {
            case 0:
                text.insert(at, pieces[random() % std::size(pieces)]);
                break;
            case 1:
                text.erase(at, random() % 8);
                break;
            case 2:
                text.insert(at,
                            std::string(random() % 200, static_cast<char>('A' + random() % 26)));
                break;
            default:
                if (at < text.size()) text[at] = static_cast<char>(random());
                break;
        }
    }
    return text;
}

std::string noise(std::mt19937& random) {
    std::string text(random() % 600, '\0');
    for (char& c : text) c = static_cast<char>(random() % 8 == 0 ? '\n' : random());
    return text;
}

class ConfigFuzzReplay : public ConfigTest {};

TEST_F(ConfigFuzzReplay, RandomFilesNeverCrashTheReader) {
    std::mt19937 random(20240229);
    const std::string valid = standard_config();
    const std::string path = dir / "fuzz.VK";
    for (int i = 0; i < 3000; ++i) {
        std::string text = i % 3 == 2 ? noise(random) : mutated(valid, random);
        vk::fuzz::read_config_bytes(path, reinterpret_cast<const std::uint8_t*>(text.data()),
                                    text.size());
        ASSERT_LE(config.shell_program.size(), shell_program_capacity) << i;
    }
}

}  // namespace
}  // namespace vk::test
