/*
 * Turns the text of a script into the steps a ScriptHost carries out. parse_script cuts the text
 * into lines and removes comments; parse_step picks the kind by the first word and leaves the
 * argument to a helper or reads it itself. A failing helper returns false with a message, to which
 * parse_script adds the line number. Parsing goes on after a fault, so one pass collects the
 * errors of the whole script. The good steps are returned even then, so a caller must look at
 * `errors` before using them.
 */
#include "host/script/script.h"

#include <charconv>

#include "pc/bios_data.h"
#include "pc/us_keyboard.h"

namespace vk::host {

namespace {

// Drops '\r' at the end only, which lets lines ended by CR LF parse like the others. The result is
// a view into the caller's text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Trimming before each word makes a run of blanks count as one separator: "Up  Down" gives two
// words, never an empty one between them.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (!(s = trim(s)).empty()) {
        std::size_t end = s.find_first_of(" \t");
        out.push_back(s.substr(0, end));
        if (end == std::string_view::npos) break;
        s.remove_prefix(end);
    }
    return out;
}

// hold letters: the shift-state byte's bits, and the left Ctrl/Alt bits of the second byte.
bool parse_hold(std::string_view letters, std::uint16_t& bits, std::string& error) {
    // With no letters this 0 is the result, which is how a bare `hold` releases the keys. Letters
    // are OR-ed in, so their order and repeats do not matter.
    bits = 0;
    for (char c : letters) {
        switch (c) {
            case 'A': case 'a': bits |= pc::bda::alt | pc::bda::left_alt_down << 8; break;
            case 'C': case 'c': bits |= pc::bda::ctrl | pc::bda::left_ctrl_down << 8; break;
            case 'L': case 'l': bits |= pc::bda::left_shift; break;
            case 'R': case 'r': bits |= pc::bda::right_shift; break;
            default:
                error = std::string("hold: unknown shift key '") + c + "' (use A, C, L, R)";
                return false;
        }
    }
    return true;
}

bool parse_type(std::string_view text, std::vector<std::uint16_t>& keys, std::string& error) {
    for (char c : text) {
        // A blank is looked up under its key name; other characters are their own name. The text
        // is taken byte by byte.
        std::string name = c == ' ' ? "Space" : std::string(1, c);
        auto word = pc::key_word_for_name(name);
        if (!word) {
            error = "type: no key types the character '" + name + "'";
            return false;
        }
        keys.push_back(*word);
    }
    return true;
}

// Fills `step` for one trimmed line that is not empty. On false the step may be half filled and
// must be dropped, as parse_script does.
bool parse_step(std::string_view line, ScriptStep& step, std::string& error) {
    std::size_t space = line.find_first_of(" \t");
    std::string_view verb = line.substr(0, space);
    std::string_view rest = space == std::string_view::npos ? std::string_view{} : trim(line.substr(space));
    if (verb == "key") {
        step.kind = ScriptStep::Kind::key;
        auto names = words(rest);
        if (names.empty()) {
            error = "key: name at least one key";
            return false;
        }
        for (auto name : names) {
            auto word = pc::key_word_for_name(name);
            if (!word) {
                error = "key: no key is named '" + std::string(name) + "'";
                return false;
            }
            step.keys.push_back(*word);
        }
        return true;
    }
    if (verb == "type") {
        step.kind = ScriptStep::Kind::key;
        // The text is the rest of the line after one separating blank, blanks included.
        std::string_view text = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        return parse_type(text, step.keys, error);
    }
    if (verb == "hold") {
        step.kind = ScriptStep::Kind::hold;
        return parse_hold(rest, step.shift_bits, error);
    }
    if (verb == "tick") {
        step.kind = ScriptStep::Kind::tick;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), step.ticks);
        // The number must take up the whole argument: "10x" stops at the x and is refused, as are
        // "-1" and a value too large for 32 bits.
        if (rest.empty() || ec != std::errc{} || end != rest.data() + rest.size()) {
            error = "tick: give a number of ticks";
            return false;
        }
        return true;
    }
    // Any other argument fails this test and ends in the "not a step" message below.
    if (verb == "snap" && (rest.empty() || rest == "attributes")) {
        step.kind = ScriptStep::Kind::snap;
        step.attributes = !rest.empty();
        return true;
    }
    error = "not a step: '" + std::string(line) + "' (key, type, hold, tick, snap)";
    return false;
}

}  // namespace

std::vector<ScriptStep> parse_script(std::string_view text, std::vector<ScriptError>& errors) {
    std::vector<ScriptStep> steps;
    int number = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        // A last line without '\n' leaves the text empty here, which ends the loop.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before blank lines and comments are skipped, so it is the line number in the
        // script file.
        ++number;
        // A comment is a line that starts with '#', or " # ..." behind a step other than
        // `type`; so `key #` still names the # key and `type` keeps its text whole.
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.substr(0, 5) != "type ") {
            std::size_t remark = line.find(" # ");
            // "tick 5 # wait" becomes "tick 5".
            if (remark != std::string_view::npos) line = trim(line.substr(0, remark));
        }
        ScriptStep step;
        step.line = number;
        // A copy without the remark, because the step outlives the script text; ScriptHost prints
        // it for steps left over at the end.
        step.text = std::string(line);
        std::string error;
        if (parse_step(line, step, error)) {
            steps.push_back(std::move(step));
        } else {
            errors.push_back({number, error});
        }
    }
    return steps;
}

}  // namespace vk::host
