/*
 * Cuts a script host's printed output into Snap records by finding each heading and reading the
 * lines after it in a fixed order. next_line does the reading, moving a shared position forward
 * through the text, and read_snap and Snap::row both rely on it. step_snaps filters what snaps
 * finds, and replayed_screens runs a program on a copied tutorial and passes its output through
 * the same path.
 */
#include "support/script_snaps.h"

#include <string>
#include <utility>

#include "support/scripted_run.h"

namespace vk::test {
namespace {

constexpr const char* heading = "=== snap";

// The line that starts at `at` (without its newline); `at` moves past it.
std::string next_line(const std::string& text, std::size_t& at) {
    // At the end of the text this gives an empty string and leaves `at` where it is, so callers
    // may ask for lines that are not there.
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end < text.size() ? end + 1 : end;
    return line;
}

Snap read_snap(const std::string& heading_line, std::string text) {
    Snap s;
    // Anything after the bare heading on its line, as in "=== snap at end", marks the final snap.
    s.at_end = heading_line != heading;
    s.text = std::move(text);
    std::size_t at = 0;
    for (int row = 0; row < 25 && at < s.text.size(); ++row) s.screen += next_line(s.text, at) + "\n";
    // This line is consumed whether or not the prefix matches, so a missing cursor line would
    // shift the tick and attributes reads too.
    std::string cursor = next_line(s.text, at);
    if (cursor.starts_with("cursor ")) s.cursor = cursor.substr(7);
    std::string tick = next_line(s.text, at);
    if (tick.starts_with("tick ")) s.tick = static_cast<unsigned>(std::stoul(tick.substr(5)));
    if (next_line(s.text, at) == "attributes") {
        for (int row = 0; row < 25 && at < s.text.size(); ++row) s.attributes += next_line(s.text, at) + "\n";
    }
    return s;
}

}  // namespace

// Row 3 skips two lines and returns the third; a row past the end comes back empty, as after
// trailing rows were dropped.
std::string Snap::row(int row) const {
    std::size_t at = 0;
    for (int r = 1; r < row && at < screen.size(); ++r) next_line(screen, at);
    return next_line(screen, at);
}

std::vector<Snap> snaps(const std::string& script_output) {
    std::vector<Snap> result;
    std::size_t at = script_output.find(heading);
    while (at != std::string::npos) {
        std::string heading_line = next_line(script_output, at);
        // The search starts after the current heading line, so a heading cannot find itself.
        std::size_t next = script_output.find(heading, at);
        result.push_back(read_snap(heading_line, script_output.substr(at, next == std::string::npos ? std::string::npos : next - at)));
        at = next;
    }
    return result;
}

std::vector<Snap> step_snaps(const std::string& script_output) {
    std::vector<Snap> result;
    for (Snap& s : snaps(script_output)) {
        if (!s.at_end) result.push_back(std::move(s));
    }
    return result;
}

// One newline always stays: "a\n\n\n" becomes "a\n", and a screen of 25 empty rows becomes "\n".
std::string drop_trailing_empty_lines(std::string s) {
    while (s.size() >= 2 && s[s.size() - 1] == '\n' && s[s.size() - 2] == '\n') s.pop_back();
    return s;
}

std::vector<Snap> replayed_screens(const std::string& tutorial, const std::string& script,
                                   const std::string& program) {
    TempDir dir;
    write_file(dir / "tour.tut", read_file(tutorial));
    RunOptions options;
    options.cwd = dir.path();
    // The copy by its full path, whatever lies beside the program under that name.
    RunResult r = run_on_script(program, dir / "steps.txt", script, {dir / "tour.tut"}, options);
    std::vector<Snap> result = step_snaps(r.out);
    for (Snap& s : result) s.screen = drop_trailing_empty_lines(s.screen);
    return result;
}

}  // namespace vk::test
