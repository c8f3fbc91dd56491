// The command line of `vktut export`.
#include <cstdlib>
#include <iostream>
#include <string>

#include "export/export.h"
#include "export/output_file.h"
#include "password_option.h"
#include "export/web_page.h"

namespace vk::vktut {

namespace {

namespace fs = std::filesystem;

// The three exit codes keep apart a finished export (0), an export or output that failed (1) and a
// command line that was refused (2), so that a script can tell a wrong option from a full disk.
constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// Returns the exit code as well as printing, so that a caller can refuse with a single return
// statement. Everything goes to standard error, because standard output may be carrying the export
// itself.
int usage(const std::string& problem) {
    std::cerr << "vktut export: " << problem << "\n"
              << "usage: vktut export [--format cast|cast3|html] [-o OUT] [--password TEXT] [--force]\n"
                 "                    [--key-pause SECONDS] [--reading-time SECONDS] TUTORIAL\n";
    return exit_usage;
}

// One row for each value --format accepts. The extension includes its dot and names the output
// when -o is absent; both cast versions share ".cast", so their default names for the same
// tutorial are equal.
struct Format {
    const char* name;
    ExportFormat format;
    const char* extension;
};
// clang-format off
constexpr Format formats[] = {
    {"cast",  ExportFormat::cast,  ".cast"},   // asciicast v2
    {"cast3", ExportFormat::cast3, ".cast"},   // asciicast v3
    {"html",  ExportFormat::html,  ".html"},
};
// clang-format on

const Format* find_format(const std::string& name) {
    // The comparison is by content and case: "cast3" is found, "CAST" is not. Null means no such
    // format, and the caller must test it before using the row.
    for (const Format& f : formats) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

// SOURCE_DATE_EPOCH, when set, is the timestamp the header carries; without it there is
// none, so that the same tutorial always gives the same bytes.
bool timestamp_from_environment(std::optional<std::int64_t>& timestamp) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // Unset and empty count alike: the timestamp stays without a value and the call still
    // succeeds.
    if (!epoch || !*epoch) return true;
    char* end = nullptr;
    long long seconds = std::strtoll(epoch, &end, 10);
    // The whole text must be used up: "1700000000" passes, while "17x" stops at the x and is
    // refused, as is a negative number.
    if (*end != '\0' || seconds < 0) return false;
    timestamp = seconds;
    return true;
}

// A pause given in seconds: a decimal number from 0 to an hour.
bool seconds_from_text(const std::string& text, double& seconds) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // An empty text has to be tested by itself, since strtod then stops at the terminating zero as
    // it does after a good number. The range is written as a negated "inside" test so that NaN,
    // which fails every comparison, is refused too.
    if (text.empty() || *end != '\0' || !(value >= 0 && value <= 3600)) return false;
    seconds = value;
    return true;
}

}  // namespace

// All checks of options and operands come before the output is opened, so a usage error leaves an
// existing file as it was. After them the export goes either straight to standard output or
// through an OutputFile that is committed last.
int export_command(const std::vector<std::string>& tutorials, const ExportOptions& options,
                   const fs::path& program) {
    const std::string* format_name = options.format;
    const std::string* out = options.out;
    const std::string* password = options.password;
    ExportRequest request;
    // An absent option skips the parser, and the request keeps the pause it was constructed with.
    if (options.key_pause && !seconds_from_text(*options.key_pause, request.pauses.key_seconds)) {
        return usage("--key-pause needs seconds from 0 to 3600, not '" + *options.key_pause + "'");
    }
    if (options.reading_time && !seconds_from_text(*options.reading_time, request.pauses.reading_seconds)) {
        return usage("--reading-time needs seconds from 0 to 3600, not '" + *options.reading_time + "'");
    }
    // The first row of the table is the default, so reordering the table would change what a plain
    // export writes.
    const Format* format = &formats[0];
    if (format_name) {
        format = find_format(*format_name);
        if (!format) return usage("unknown format '" + *format_name + "' (cast, cast3 or html)");
    }
    if (out && out->empty()) return usage("-o needs a file name");
    if (tutorials.size() > 1) return usage("one tutorial at a time");
    if (tutorials.empty()) return usage("no tutorial named");
    const fs::path tutorial = tutorials[0];
    request.password = password_option(password ? std::optional<std::string>(*password) : std::nullopt);
    if (!timestamp_from_environment(request.timestamp)) {
        return usage("SOURCE_DATE_EPOCH is not a number of seconds");
    }
    request.tutorial = tutorial;
    request.format = format->format;
    request.web_dir = web_files_beside(program);
    request.configuration = player_configuration_beside(program);

    if (out && *out == "-") {
        const ExportResult result = export_tutorial(request, [](std::string_view bytes) {
            // The stream's state after the write is handed back as the result, which is how the
            // exporter learns that the reader of a pipe has gone or the disk is full.
            return static_cast<bool>(std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
        });
        if (!result.error.empty()) {
            std::cerr << "vktut: " << result.error << "\n";
            return exit_failed;
        }
        // Bytes may still sit in the stream's buffer, so success is reported only once the flush
        // has worked.
        return std::cout.flush() ? exit_ok : exit_failed;
    }
    // Without -o, lesson.tut becomes lesson.cast or lesson.html in the same directory.
    const fs::path target = out ? fs::path(*out) : fs::path(tutorial).replace_extension(format->extension);
    std::string error;
    auto file = OutputFile::create(target, options.force, error);
    if (!file) {
        std::cerr << "vktut: " << error << "\n";
        return exit_failed;
    }
    const ExportResult result =
        export_tutorial(request, [&file](std::string_view bytes) { return file->write(bytes); });
    if (!result.error.empty()) {
        std::cerr << "vktut: " << result.error << "\n";
        return exit_failed;
    }
    // Reached only when the export reported no error; both failure paths above return without a
    // commit.
    if (!file->commit(error)) {
        std::cerr << "vktut: " << error << "\n";
        return exit_failed;
    }
    return exit_ok;
}

}  // namespace vk::vktut
