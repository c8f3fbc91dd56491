/*
 * Builds configuration text in memory for tests: a title line, then 26 value lines, one of which
 * config_with can swap by index before config_text joins them.
 */
#include "support/config_text.h"

namespace vk::test {

std::array<std::string, 26> standard_values() {
    std::array<std::string, 26> v;
    v.fill("0");
    v[2] = "\"/bin/sh\"";
    v[3] = "1E";
    v[4] = "1F/70";
    v[5] = "70";
    v[9] = "880";
    v[10] = "100";
    v[21] = "\"YES\"";
    v[22] = "\"$p$g\"";
    v[23] = "\"CA\"";
    return v;
}

std::string config_text(const std::vector<std::string>& lines, const std::string& eol) {
    std::string text = "vkedit test configuration" + eol;
    for (const std::string& line : lines) text += line + eol;
    return text;
}

std::string standard_config(const std::string& eol) {
    auto v = standard_values();
    return config_text({v.begin(), v.end()}, eol);
}

std::string config_with(int n, const std::string& line, const std::string& eol) {
    auto v = standard_values();
    // n counts from 0, so 2 replaces the shell's line, which is the fourth line of the text after
    // the title.
    v[static_cast<std::size_t>(n)] = line;
    return config_text({v.begin(), v.end()}, eol);
}

}  // namespace vk::test
