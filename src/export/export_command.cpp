// The command line of `vktut export`.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "export/export.h"
#include "export/screen_pixels.h"
#include "export/web_page.h"
#include "run/output_file.h"

namespace vk::vktut {

namespace {

namespace fs = std::filesystem;

// The exit codes keep two kinds of failure apart: 2 for a command line refused before anything is
// replayed, 1 for an export or a write that failed.
constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// Goes to stderr, because with -o - stdout carries the export itself. It returns the exit code, so
// that a caller can complain and leave in one statement.
int usage(const std::string& problem) {
    std::cerr << "vktut export: " << problem << "\n"
              << "usage: vktut export [--format cast|cast3|html|svg|png|gif] [--stop N|all] [--scale N] [-o OUT]\n"
                 "                    [--password TEXT | --password-file FILE] [--force] [--key-pause SECONDS]\n"
                 "                    [--reading-time SECONDS] TUTORIAL\n";
    return exit_usage;
}

// One row of the table that ties a format's name to its default extension and to the picture
// options it accepts. The first row is also the default when no --format is given.
struct Format {
    const char* name;
    ExportFormat format;
    const char* extension;
    bool one_screen;  // --stop chooses the screen
    bool pixels;      // --scale sizes it
};
// clang-format off
constexpr Format formats[] = {
    {"cast",  ExportFormat::cast,  ".cast", false, false},  // asciicast v2
    {"cast3", ExportFormat::cast3, ".cast", false, false},  // asciicast v3
    {"html",  ExportFormat::html,  ".html", false, false},
    {"svg",   ExportFormat::svg,   ".svg",  true,  false},
    {"png",   ExportFormat::png,   ".png",  true,  true},
    {"gif",   ExportFormat::gif,   ".gif",  false, true},
};
// clang-format on
constexpr const char* format_names = "cast, cast3, html, svg, png or gif";

// The match is exact, capitals included. The pointer leads into the constant table, so it stays
// valid for the whole run; null means an unknown name.
const Format* find_format(const std::string& name) {
    for (const Format& f : formats) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

// SOURCE_DATE_EPOCH, when set, is the timestamp the header carries; without it there is
// none, so that the same tutorial always gives the same bytes.
bool timestamp_from_environment(std::optional<std::int64_t>& timestamp) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // A variable that is set but empty counts as not set, and the timestamp stays absent.
    if (!epoch || !*epoch) return true;
    char* end = nullptr;
    long long seconds = std::strtoll(epoch, &end, 10);
    // Text left over after the digits refuses the whole value, so 12x fails instead of passing as
    // 12.
    if (*end != '\0' || seconds < 0) return false;
    timestamp = seconds;
    return true;
}

// A whole number from 1 to `largest`, nothing else.
std::optional<std::uint64_t> whole_number(const std::string& text, std::uint64_t largest) {
    // The digits-only test comes before the conversion because stoull would take a sign or leading
    // blanks. Nineteen digits at most keep the value below the 64-bit limit of
    // 18446744073709551615, so stoull cannot throw.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const std::uint64_t n = std::stoull(text);
    if (n < 1 || n > largest) return std::nullopt;
    return n;
}

// --stop and --scale, where the format takes them; the usage's complaint, else empty.
std::string picture_options(const Format& format, const ExportOptions& options, ExportRequest& request,
                            bool& every_stop) {
    // The format's flags are asked before the value is read, so --stop 3 with html complains about
    // the format and not the number. `every_stop` is only ever set to true here; the caller must
    // start it at false.
    if (options.stop) {
        if (!format.one_screen) return "--stop is for svg and png (a gif shows every stop)";
        if (*options.stop == "all") {
            // `request.stop` stays 0 here: the pictures are then driven by the `each_stop`
            // callback that the command installs.
            every_stop = true;
        } else if (auto n = whole_number(*options.stop, UINT32_MAX)) {
            request.stop = *n;
        } else {
            return "--stop takes a stop's number (1 is the first) or all, not '" + *options.stop + "'";
        }
    }
    if (options.scale) {
        if (!format.pixels) return "--scale is for png and gif";
        auto n = whole_number(*options.scale, largest_scale);
        if (!n) return "--scale takes 1 to " + std::to_string(largest_scale) + ", not '" + *options.scale + "'";
        request.scale = static_cast<int>(*n);
    }
    if (every_stop && options.out && *options.out == "-") {
        return "--stop all writes one file a stop: -o names them (OUT-01, OUT-02, ...), not -";
    }
    return {};
}

// A pause given in seconds, a decimal number from 0 to an hour, in timer ticks.
std::optional<std::uint64_t> ticks_of_seconds(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, since strtod reads it as 0 with nothing left over. The range
    // is written as a negated condition so that "nan", for which both comparisons are false, is
    // refused too.
    if (text.empty() || *end != '\0' || !(seconds >= 0 && seconds <= 3600)) return std::nullopt;
    // The PC timer's clock of 1193182 Hz divided by 65536 gives about 18.2 ticks a second, and the
    // added half rounds to the nearest. One second is 18.2 and becomes 18, two are 36.4 and become
    // 36, the same as the shipped pauses; 0.02 seconds becomes 0.
    return static_cast<std::uint64_t>(seconds * 1193182.0 / 65536.0 + 0.5);
}

// --key-pause and --reading-time; the usage's complaint, else empty.
std::string pause_options(const ExportOptions& options, StopPauses& pauses) {
    // An option that is not given leaves the shipped pause in place, while a given 0 is valid and
    // removes it.
    if (options.key_pause) {
        const auto ticks = ticks_of_seconds(*options.key_pause);
        if (!ticks) return "--key-pause needs seconds from 0 to 3600, not '" + *options.key_pause + "'";
        pauses.key_ticks = *ticks;
    }
    if (options.reading_time) {
        const auto ticks = ticks_of_seconds(*options.reading_time);
        if (!ticks) return "--reading-time needs seconds from 0 to 3600, not '" + *options.reading_time + "'";
        // Only the least time changes: the time for each character of the commentary is still
        // added on top.
        pauses.least_commentary_ticks = *ticks;
    }
    return {};
}

// A whole file in one step, keeping one already there unless `force`.
bool write_file(const fs::path& target, std::string_view bytes, bool force, std::string& error) {
    return write_whole_file(target, bytes, force, error, ForceSays::replaces);
}

// The files of --stop all: STEM-01.EXT, STEM-02.EXT, ..., as many digits as the last needs.
fs::path numbered(const fs::path& first_name, std::uint64_t number, std::uint64_t count) {
    // The width comes from the count and not from the number, so that the names sort in stop
    // order: stop 3 of 7 gives 03, stop 7 of 120 gives 007.
    const std::size_t digits = std::max<std::size_t>(2, std::to_string(count).size());
    std::string n = std::to_string(number);
    // `number` must not exceed `count`, or the unsigned subtraction would wrap round.
    n.insert(0, digits - n.size(), '0');
    fs::path name = first_name;
    // The directory is kept and the number goes before the last extension: pics/out.svg becomes
    // pics/out-03.svg, and a name without an extension gets only the number.
    name.replace_filename(first_name.stem().string() + "-" + n + first_name.extension().string());
    return name;
}

}  // namespace

// Checks the whole command line before any replay, then takes one of three ways out: everything to
// stdout, a cast or page streamed into its file, or pictures written once they are made.
int export_command(const std::vector<std::string>& tutorials, const ExportOptions& options, const fs::path& program) {
    ExportRequest request;
    const std::string* out = options.out;
    const std::string* password = options.password;
    const Format* format = &formats[0];
    if (options.format) {
        format = find_format(*options.format);
        if (!format) return usage("unknown format '" + *options.format + "' (" + format_names + ")");
    }
    bool every_stop = false;
    if (std::string problem = picture_options(*format, options, request, every_stop); !problem.empty()) {
        return usage(problem);
    }
    if (std::string problem = pause_options(options, request.pauses); !problem.empty()) return usage(problem);
    if (out && out->empty()) return usage("-o needs a file name");
    if (tutorials.size() > 1) return usage("one tutorial at a time");
    if (tutorials.empty()) return usage("no tutorial named");
    const fs::path tutorial = tutorials[0];
    // The request keeps "no password" apart from an empty one that was given.
    if (password) request.password = *password;
    if (!timestamp_from_environment(request.timestamp)) {
        return usage("SOURCE_DATE_EPOCH is not a number of seconds");
    }
    request.tutorial = tutorial;
    request.format = format->format;
    request.web_dir = web_files_beside(program);
    request.configuration = player_configuration_beside(program);
    // A name from -o is used as given, with no extension added. Without it the output lies beside
    // the tutorial, with the extension swapped for the format's.
    const fs::path target = out ? fs::path(*out) : fs::path(tutorial).replace_extension(format->extension);
    std::string unwritten;  // why a picture of --stop all could not be written
    if (every_stop) {
        // The callback can only answer yes or no, so the reason for a failed write is left in
        // `unwritten`. It holds references to this function's locals, so the request must not
        // outlive the call.
        request.each_stop = [&](std::uint64_t number, std::uint64_t count, const std::string& picture) {
            return write_file(numbered(target, number, count), picture, options.force, unwritten);
        };
    }
    const bool picture = format->format == ExportFormat::svg || format->format == ExportFormat::png ||
                         format->format == ExportFormat::gif;
    if (out && *out == "-") {
        // The stream's state after the write is the sink's answer, so a failed stdout is reported
        // to the exporter.
        const ExportResult result = export_tutorial(request, [](std::string_view bytes) {
            return static_cast<bool>(std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
        });
        if (!result.error.empty()) {
            std::cerr << "vktut: " << result.error << "\n";
            return exit_failed;
        }
        std::cout << result.output;  // a picture, which comes whole
        // Flushed before the exit code is chosen, because a full disk or a closed pipe may show
        // only when the buffer is written out.
        return std::cout.flush() ? exit_ok : exit_failed;
    }
    if (!picture) {
        // A cast or a page goes to its file as it is made.
        std::string error;
        // Opened before the replay, so that a target which cannot be written is reported before
        // that work is done.
        auto file = OutputFile::create(target, options.force, error, ForceSays::replaces);
        if (!file) {
            std::cerr << "vktut: " << error << "\n";
            return exit_failed;
        }
        const ExportResult result =
            export_tutorial(request, [&file](std::string_view bytes) { return file->write(bytes); });
        // Leaving here skips the commit, so the output of a failed export is never committed.
        if (!result.error.empty()) {
            std::cerr << "vktut: " << result.error << "\n";
            return exit_failed;
        }
        if (file->commit(error)) return exit_ok;
        std::cerr << "vktut: " << error << "\n";
        return exit_failed;
    }
    ExportResult result = export_tutorial(request);
    // Asked before `result.error`, which after a refused picture says only that not all were
    // written; this one holds the actual reason.
    if (!unwritten.empty()) {
        std::cerr << "vktut: " << unwritten << "\n";
        return exit_failed;
    }
    if (!result.error.empty()) {
        std::cerr << "vktut: " << result.error << "\n";
        return exit_failed;
    }
    // The result's output is empty in this case, and going on would write an empty file under the
    // unnumbered name.
    if (every_stop) return exit_ok;  // each written as it came
    std::string error;
    if (write_file(target, result.output, options.force, error)) return exit_ok;
    std::cerr << "vktut: " << error << "\n";
    return exit_failed;
}

}  // namespace vk::vktut
