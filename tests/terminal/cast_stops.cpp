#include "cast_stops.h"

#include "input/key_names.h"

namespace vk::test {

std::vector<CastStop> stops_of(const ReadCast& cast) {
    std::vector<CastStop> stops;
    for (std::size_t i = 0; i < cast.events.size(); ++i) {
        const ReadEvent& e = cast.events[i];
        if (e.code != "m") continue;
        CastStop stop{e.data, std::nullopt};
        if (i + 1 < cast.events.size() && cast.events[i + 1].code == "i") {
            stop.key = cast.events[i + 1].data;
        } else if (const char c = character_named(e.data)) {
            stop.key = std::string(1, c);  // a marker "<a>" needs no input event after it
        }
        stops.push_back(stop);
    }
    return stops;
}

std::string player_script(const std::vector<CastStop>& stops) {
    std::string script;
    for (const CastStop& s : stops) {
        std::string key = s.label == "commentary" ? "Esc"
                          : s.label == "<Space?>" ? "Space"
                                                  : s.label.substr(1, s.label.size() - 2);
        script += "tick 40\nsnap\nkey " + key + "\n";
    }
    return script;
}

std::string editor_script(const std::vector<CastStop>& stops) {
    return "key n\n" + player_script(stops);  // no new password
}

std::size_t named_columns(const CastStop& stop) {
    // A commentary box names Esc, the key that closes it in the editor.
    return stop.label == "commentary" ? std::string("<Esc>").size() : stop.label.size();
}

}  // namespace vk::test
