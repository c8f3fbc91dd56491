/*
 * Checks the command lines of the three tutorial edits and runs them all through one shared path.
 * Each command turns its text operands into numbers, then gives run_edit a callable that makes new
 * bytes from the loaded tutorials. run_edit settles where the result goes, refuses an unwanted
 * overwrite, takes the lock, reads and unlocks each input, edits and writes. A bad command line
 * ends before a tutorial is opened, and the target is written only after every input has been
 * opened and the edit has succeeded.
 */
#include "record/edit_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <span>

#include "record/record_writer.h"
#include "record/tutorial_edit.h"
#include "record/tutorial_file.h"
#include "record/tutorial_replace.h"

namespace vk::record {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

struct Usage {
    const char* command;
    const char* line;
};
// clang-format off
constexpr Usage usages[] = {
    {"cut",    "vktut cut TUTORIAL STOPS [-o OUT] [--password TEXT] [--force]"},
    {"retime", "vktut retime TUTORIAL [--speed F] [--max-pause SECONDS] [-o OUT] [--password TEXT] [--force]"},
    {"join",   "vktut join A B... -o OUT [--password TEXT] [--force]"},
};
// clang-format on

int usage(const std::string& command, const std::string& problem) {
    std::cerr << "vktut " << command << ": " << problem << "\n";
    for (const Usage& u : usages) {
        // The name has to match a row of the table, or the problem is printed without its usage
        // line.
        if (command == u.command) std::cerr << "usage: " << u.line << "\n";
    }
    return exit_usage;
}

int failure(const std::string& error) {
    std::cerr << "vktut: " << error << "\n";
    return exit_failed;
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code error;
    // The form with an error code does not throw: a file that does not exist simply gives false.
    // Links and different spellings of one path count as the same file.
    return fs::equivalent(a, b, error);
}

// A locked tutorial opens only with its password; one without a password, or with an
// empty one, opens without.
bool opens_with(const Bytes& bytes, const std::string& path, const std::optional<std::string>& password,
                std::string& error) {
    bool too_long = false;
    const std::optional<std::string> stored = stored_password(bytes, too_long);
    if (!stored || stored->empty()) return true;
    // Tested before the given password is, so such a tutorial is refused whatever was typed.
    if (too_long) {
        error = "the password of " + path + " is too long to be typed";
    } else if (!password) {
        error = path + " is locked by a password: give it with --password-file FILE or --password - (standard input)";
    } else if (*password != *stored) {
        error = "wrong password for " + path;
    } else {
        return true;
    }
    return false;
}

using Edit = std::function<EditResult(const std::vector<Bytes>&)>;

// The target locked and checked, the tutorials read, the edit made, the result written:
// in place (with the backup) when no other file is named, else to that file.
int run_edit(const std::vector<std::string>& tutorials, const EditTarget& target, const Edit& edit) {
    // Needs at least one tutorial; the commands check their operand counts before they call.
    const std::string path = target.out ? *target.out : tutorials[0];
    bool in_place = !target.out;
    // An output that names any of the inputs, even through a link, is an in-place edit: it gets a
    // backup and needs no --force.
    for (const std::string& t : tutorials) in_place = in_place || same_file(t, path);
    std::string error;
    if (in_place) {
        const std::string backup = backup_name_of(path);
        // The names are compared as well as the files, because the file test is false when nothing
        // exists there yet.
        if (backup == path || same_file(backup, path)) {
            return failure(path + " cannot be replaced in place: its backup would be " + backup +
                           " itself (give another name with -o)");
        }
    } else if (fs::exists(fs::symlink_status(path)) && !target.force) {
        // symlink_status looks at the link itself, so a link to nothing also counts as existing.
        return failure(path + " exists (--force overwrites it)");
    }
    // A tutorial open in the editor is not replaced under it.
    if (fs::exists(path) && !lock_tutorial(path, error)) return failure(error);

    // Reading starts after the lock is taken, so for an in-place edit the bytes edited are read
    // under the same lock as the replacement.
    std::vector<Bytes> inputs(tutorials.size());
    for (std::size_t i = 0; i < tutorials.size(); ++i) {
        // One password serves all the inputs. Tutorials without one pass anyway, but a join of two
        // that are locked by different passwords stops at the one that does not match.
        if (!read_whole_tutorial(tutorials[i], inputs[i], error) ||
            !opens_with(inputs[i], tutorials[i], target.password, error)) {
            return failure(error);
        }
    }
    const EditResult result = edit(inputs);
    // A failed edit returns here, before the target is touched.
    if (!result.error.empty()) return failure(result.error);
    if (in_place ? !put_tutorial(path, result.bytes, true, error)
                 : !write_tutorial(path, result.bytes, target.force, error)) {
        return failure(error);
    }
    std::cerr << "vktut: wrote " << path << ": " << result.stops << " stops, " << result.bytes.size() << " bytes";
    if (in_place) std::cerr << "; the old one is " << backup_name_of(path);
    std::cerr << "\n";
    return exit_ok;
}

// A whole number from 1 up, digits only.
std::optional<int> stop_number(const std::string& text) {
    // Nine digits at most, so the largest value, 999999999, fits an int and stoi cannot throw.
    // Signs and spaces are refused by the digit test.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int n = std::stoi(text);
    return n >= 1 ? std::optional<int>(n) : std::nullopt;
}

// A number of the command line: all of the text, finite, at least `least` (above it when
// `above` is set).
std::optional<double> number(const std::string& text, double least, bool above) {
    char* end = nullptr;
    // strtod sets errno only on a range error and does not clear it, so an old value would look
    // like a fault.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, as strtod then stops at the terminating zero just as it does
    // after a full number. *end catches a tail as in 2x, and isfinite refuses inf and nan, which
    // strtod accepts. With a least of 0, the text 0 passes unless above is set.
    if (text.empty() || *end || errno || !std::isfinite(v) || v < least || (above && v == least)) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

int cut_command(const std::vector<std::string>& operands, const EditTarget& target) {
    if (operands.size() != 2) return usage("cut", "a tutorial and the stops to cut (N or N-M)");
    const std::string& range = operands[1];
    const std::size_t dash = range.find('-');
    // Without a dash the substring is the whole text, so 4 cuts from 4 to 4, while 3-5 gives 3 and
    // 5. -3 leaves an empty first number and 2-3-4 leaves 3-4 as the last; both are refused.
    const std::optional<int> first = stop_number(range.substr(0, dash));
    const std::optional<int> last = dash == std::string::npos ? first : stop_number(range.substr(dash + 1));
    if (!first || !last) return usage("cut", "stops are N or N-M, numbered from 1, not '" + range + "'");
    if (*last < *first) return usage("cut", "stops " + range + " run backwards");
    return run_edit({operands[0]}, target,
                    [&](const std::vector<Bytes>& in) { return cut_stops(in[0], *first, *last); });
}

int retime_command(const std::vector<std::string>& operands, const std::optional<std::string>& speed,
                   const std::optional<std::string>& max_pause, const EditTarget& target) {
    if (operands.size() != 1) return usage("retime", "one tutorial");
    if (!speed && !max_pause) return usage("retime", "give --speed, --max-pause or both");
    // With --max-pause alone the factor is 1.0.
    const std::optional<double> factor = speed ? number(*speed, 0, true) : 1.0;
    if (!factor) return usage("retime", "--speed takes a number above 0, not '" + *speed + "'");
    std::optional<int> longest;
    if (max_pause) {
        // Zero is allowed here, unlike for the speed. When the option is missing, longest stays
        // empty.
        const std::optional<double> seconds = number(*max_pause, 0, false);
        if (!seconds) return usage("retime", "--max-pause takes a number of seconds, not '" + *max_pause + "'");
        longest = ticks_for_seconds(*seconds);
    }
    return run_edit(operands, target,
                    [&](const std::vector<Bytes>& in) { return retime(in[0], *factor, longest); });
}

int join_command(const std::vector<std::string>& operands, const EditTarget& target) {
    if (operands.size() < 2) return usage("join", "two tutorials or more");
    // run_edit takes a missing output to mean in place, which here would replace the first of the
    // joined tutorials.
    if (!target.out || target.out->empty()) return usage("join", "-o names the joined tutorial");
    return run_edit(operands, target, [](const std::vector<Bytes>& in) {
        // The spans only view the buffers that run_edit holds until the edit has returned.
        return join(std::vector<std::span<const std::uint8_t>>(in.begin(), in.end()));
    });
}

}  // namespace vk::record
