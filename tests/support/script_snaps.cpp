#include "support/script_snaps.h"

#include <sstream>

#include "support/files.h"

namespace vk::test {

std::string drop_trailing_empty_lines(std::string s) {
    while (s.size() >= 2 && s[s.size() - 1] == '\n' && s[s.size() - 2] == '\n') s.pop_back();
    return s;
}

std::vector<Snap> snaps_in(const std::string& script_output) {
    std::vector<Snap> snaps;
    std::stringstream in(script_output);
    for (std::string line; std::getline(in, line);) {
        if (line != "=== snap") continue;
        Snap s;
        for (int row = 0; row < 25 && std::getline(in, line); ++row) s.screen += line + "\n";
        std::getline(in, line);
        s.cursor = line.substr(line.find(' ') + 1);
        snaps.push_back(s);
    }
    return snaps;
}

std::vector<Snap> replayed_screens(const std::string& tutorial, const std::string& script,
                                   const std::string& program) {
    TempDir dir;
    write_file(dir / "tour.tut", read_file(tutorial));
    write_file(dir / "steps.txt", script);
    RunOptions options;
    options.cwd = dir.path();
    options.env = {{"VKEDIT_SCRIPT", dir / "steps.txt"}};
    // The copy by its full path, whatever lies beside the program under that name.
    RunResult r = run_program({bin_path(program), dir / "tour.tut"}, options);
    std::vector<Snap> snaps = snaps_in(r.out);
    for (Snap& s : snaps) s.screen = drop_trailing_empty_lines(s.screen);
    return snaps;
}

}  // namespace vk::test
