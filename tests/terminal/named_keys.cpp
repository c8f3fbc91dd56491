#include "named_keys.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "input/key_names.h"
#include "pc/cp437.h"

namespace vk::test {

namespace {

// X keysyms of the printable ASCII characters that are no letter or digit.
// clang-format off
const std::pair<char, const char*> punctuation_keysyms[] = {
    {' ', "space"},       {'!', "exclam"},      {'"', "quotedbl"},     {'#', "numbersign"},
    {'$', "dollar"},      {'%', "percent"},     {'&', "ampersand"},    {'\'', "apostrophe"},
    {'(', "parenleft"},   {')', "parenright"},  {'*', "asterisk"},     {'+', "plus"},
    {',', "comma"},       {'-', "minus"},       {'.', "period"},       {'/', "slash"},
    {':', "colon"},       {';', "semicolon"},   {'<', "less"},         {'=', "equal"},
    {'>', "greater"},     {'?', "question"},    {'@', "at"},           {'[', "bracketleft"},
    {'\\', "backslash"},  {']', "bracketright"}, {'^', "asciicircum"}, {'_', "underscore"},
    {'`', "grave"},       {'{', "braceleft"},   {'|', "bar"},          {'}', "braceright"},
    {'~', "asciitilde"},
};
// Keys named by their scan code, and the X keys behind them.
const std::pair<const char*, const char*> cluster_keysyms[] = {
    {"Home", "Home"}, {"Up", "Up"},       {"PgUp", "Prior"}, {"Left", "Left"}, {"Right", "Right"},
    {"End", "End"},   {"Down", "Down"},   {"PgDn", "Next"},  {"Ins", "Insert"}, {"Del", "Delete"},
};
// Control characters without a letter, and the keys that type them.
const std::pair<const char*, const char*> control_keys[] = {
    {"Ctrl-@", "ctrl+2"},     {"BackSpace", "BackSpace"}, {"Tab", "Tab"},
    {"Enter", "Return"},      {"Esc", "Escape"},          {"Ctrl-\\", "ctrl+backslash"},
    {"Ctrl-]", "ctrl+bracketright"}, {"Ctrl-^", "ctrl+6"}, {"Ctrl-_", "ctrl+minus"},
    {"Alt-127", "ctrl+BackSpace"}, {"Ctrl-Break", ""},
};
// clang-format on

std::string keysym_of(const std::string& name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') return name;
        if (c >= 'A' && c <= 'Z') return std::string("shift+") + static_cast<char>(c - 'A' + 'a');
        if (c >= '0' && c <= '9') return name;
        for (const auto& [ch, sym] : punctuation_keysyms) {
            if (ch == c) return sym;
        }
    }
    for (const auto& [n, sym] : cluster_keysyms) {
        if (name == n) return sym;
    }
    return "";
}

// The xdotool keys for a named key: "Ctrl-A" ctrl+a, "Shift-F1" shift+F1, "Alt -"
// alt+minus, "Alt-130" the character 82h of code page 437 (e acute) as its keysym.
std::string xdotool_keys(const std::string& name) {
    for (const auto& [n, keys] : control_keys) {
        if (name == n) return keys;
    }
    if (auto sym = keysym_of(name); !sym.empty()) return sym;
    if (name == "Space") return "space";
    if (name.rfind("Alt-", 0) == 0 && name.size() > 5 && std::isdigit(static_cast<unsigned char>(name[4]))) {
        char32_t cp = pc::cp437_to_unicode(static_cast<std::uint8_t>(std::stoi(name.substr(4))));
        char buf[24];
        std::snprintf(buf, sizeof buf, "U%04X", static_cast<unsigned>(cp));
        return buf;
    }
    if (name == "Alt -") return "alt+minus";
    if (name == "Alt =") return "alt+equal";
    for (const char* prefix : {"Ctrl-", "Shift-", "Alt-"}) {
        std::string p = prefix;
        if (name.rfind(p, 0) != 0) continue;
        std::string rest = name.substr(p.size());
        std::string modifier = p == "Ctrl-" ? "ctrl+" : p == "Shift-" ? "shift+" : "alt+";
        if (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z')
            return modifier + static_cast<char>(rest[0] - 'A' + 'a');
        if (auto sym = keysym_of(rest); !sym.empty()) return modifier + sym;
        if (rest[0] == 'F') return modifier + rest;
    }
    if (name[0] == 'F') return name;
    return "";
}


// send-keys -H: each byte as an argument of two hex digits.
std::vector<std::string> hex_bytes(const std::string& bytes) {
    std::vector<std::string> args = {"-H"};
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        args.push_back(buf);
    }
    return args;
}

// tmux's names for the X keys that xdotool presses.
// clang-format off
const std::pair<const char*, const char*> tmux_key_names[] = {
    {"Prior", "PPage"}, {"Next", "NPage"}, {"Insert", "IC"}, {"Delete", "DC"},
    {"BackSpace", "BSpace"}, {"Return", "Enter"}, {"Escape", "Escape"}, {"Tab", "Tab"},
    {"space", "Space"}, {"minus", "-"}, {"equal", "="}, {"Home", "Home"}, {"End", "End"},
    {"Up", "Up"}, {"Down", "Down"}, {"Left", "Left"}, {"Right", "Right"},
};
// Control characters that tmux has no key name for: their bytes.
const std::pair<const char*, const char*> tmux_control_bytes[] = {
    {"Ctrl-\\", "1c"}, {"Ctrl-]", "1d"}, {"Ctrl-^", "1e"}, {"Ctrl-_", "1f"}, {"Ctrl-@", "00"},
};
// clang-format on

// send-keys arguments: characters as their bytes (-H), other keys by tmux's key names with
// C-, S- and M- for Ctrl, Shift and Alt.
std::vector<std::string> tmux_keys(const std::string& name) {
    for (const auto& [n, bytes] : tmux_control_bytes) {
        if (name == n) return {"-H", bytes};
    }
    std::string x = xdotool_keys(name);
    if (x.empty()) return {};
    if (name.size() == 1 && name != " ") return hex_bytes(name);
    if (x.size() == 5 && x[0] == 'U' && x != "Up") {
        std::string utf8;
        pc::append_utf8(utf8, static_cast<char32_t>(std::stoul(x.substr(1), nullptr, 16)));
        return hex_bytes(utf8);
    }
    std::string key, prefix;
    std::size_t plus;
    while ((plus = x.find('+')) != std::string::npos) {
        std::string m = x.substr(0, plus);
        prefix += m == "ctrl" ? "C-" : m == "shift" ? "S-" : "M-";
        x = x.substr(plus + 1);
    }
    key = x;
    for (const auto& [sym, tmux_name] : tmux_key_names) {
        if (key == sym) key = tmux_name;
    }
    return {prefix + key};
}

}  // namespace

std::vector<NamedKey> named_keys() {
    std::vector<NamedKey> keys;
    auto add = [&keys](const char* bracketed) {
        std::string name(bracketed + 1, std::strlen(bracketed) - 2);
        keys.push_back({name, xdotool_keys(name), tmux_keys(name)});
    };
    for (const char* n : ascii_key_names) add(n);
    for (const char* n : scan_key_names) {
        if (n) add(n);
    }
    return keys;
}

namespace {

std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

}  // namespace

std::string marker(std::size_t i) {
    char m[32];
    std::snprintf(m, sizeof m, "=K%03zu=", i);
    return m;
}

// A marker that the next key is due, on alternate rows so that each new one is written out
// whole (the screen draws only changed cells), and the key record.
std::string key_tutorial(const std::vector<NamedKey>& keys) {
    std::string text = "rect 1,1 80x25 \" \"\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += "text " + std::to_string(1 + i % 2) + ",1 \"" + marker(i) + "\"\n";
        text += "text " + std::to_string(2 - i % 2) + ",1 \"      \"\n";
        text += "key " + quoted(keys[i].name) + "\n";
    }
    return text;
}

const std::set<std::string> unreachable_everywhere = {"Ctrl-@", "Ctrl-Break", "Ctrl-Up",
                                                      "Ctrl-Down"};

}  // namespace vk::test
