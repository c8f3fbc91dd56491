// Writes vkedit.HLP, the help screen shown while the hotkey is held: 25 rows of 80
// characters in code page 437, each followed by CR LF. The build runs it; the marker
// lines come from the markers' own table, so the screen names the keys the editor takes.
//
//   make_vkedit_hlp OUT
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "stream/markers.h"

namespace {

constexpr std::size_t width = 80, height = 25, inner = width - 2;

// The frame's characters in code page 437.
constexpr char double_vertical = '\xBA';
constexpr char double_horizontal = '\xCD';
constexpr char single_horizontal = '\xC4';

const char* const title = " vkedit: local commands ";
const char* const foot = " Press the key of a command ";
const char* const note = "  Arrow keys move a commentary box that is shown.";

// A command's line: its key in column 6, what it does from column 17.
std::string command_line(const std::string& key, const char* what) {
    std::string line = "     " + key;
    line.resize(16, ' ');
    return line + what;
}

std::vector<std::string> body() {
    std::vector<std::string> lines = {"", "  Markers, put in front of the current step", ""};
    // In the order of their keys: ( and ) for the delays, [ and ] for the keys.
    std::vector<vk::Marker> by_key(std::begin(vk::markers), std::end(vk::markers));
    std::sort(by_key.begin(), by_key.end(), [](const vk::Marker& a, const vk::Marker& b) { return a.key < b.key; });
    for (const vk::Marker& m : by_key) lines.push_back(command_line(std::string(1, m.key), m.help));
    const std::vector<std::string> rest = {
        "",
        "  Commentary",
        "",
        command_line("C", "write a commentary box here with the text editor"),
        command_line("E", "the same, asking for the editor's names first"),
        command_line("D", "delete the commentary box that is shown"),
        "",
        "  The run",
        "",
        command_line("U", "undo keys: go back to an earlier step"),
        command_line("F9", "shell: a command shell; type exit to come back"),
        command_line("Alt-X F10", "exit menu: keep or abandon the rest of the tutorial"),
        command_line("Esc", "back to the tutorial, nothing changed"),
        "",
    };
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

std::string framed(std::string text) {
    text.resize(inner, ' ');
    return double_vertical + text + double_vertical;
}

std::string border(char left, char fill, char right, const std::string& label) {
    const std::size_t side = inner - label.size();
    return left + std::string(side / 2, fill) + label + std::string(side - side / 2, fill) + right;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_vkedit_hlp OUT\n");
        return 2;
    }
    std::vector<std::string> rows = {border('\xC9', double_horizontal, '\xBB', title)};
    for (const std::string& line : body()) {
        if (line.size() > inner) {
            std::fprintf(stderr, "make_vkedit_hlp: a line is wider than the screen: %s\n", line.c_str());
            return 1;
        }
        rows.push_back(framed(line));
    }
    rows.push_back(border('\xC7', single_horizontal, '\xB6', ""));
    rows.push_back(framed(note));
    rows.push_back(border('\xC8', double_horizontal, '\xBC', foot));
    if (rows.size() != height) {
        std::fprintf(stderr, "make_vkedit_hlp: %zu rows, not %zu\n", rows.size(), height);
        return 1;
    }
    // Under another name first, so that a build stopped half way leaves no half a file.
    const std::string temp = std::string(argv[1]) + ".new";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    bool ok = out != nullptr;
    for (const std::string& row : rows) ok = ok && std::fputs((row + "\r\n").c_str(), out) >= 0;
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok || std::rename(temp.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "make_vkedit_hlp: cannot write %s: %s\n", argv[1], std::strerror(errno));
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
