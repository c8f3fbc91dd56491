// vktut: tutorial files to text and back.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "record/cast_import.h"
#include "record/edit_command.h"
#include "record/input_file.h"
#include "record/tutorial_file.h"
#include "export/export.h"
#include "password_option.h"
#include "pc/dos_process.h"
#include "host/command_line.h"
#include "text_form.h"

namespace fs = std::filesystem;

namespace {

constexpr int exit_ok = 0;
constexpr int exit_io = 1;
constexpr int exit_usage = 2;

constexpr const char* usage_lines =
    "usage: vktut dump FILE\n"
    "       vktut build TEXT [-o FILE] [--force]\n"
    "       vktut import [-o TUTORIAL] [--idle-limit SECONDS] [--force] RECORDING.cast\n"
    "       vktut export [--format cast|cast3|html|svg|png|gif] [--stop N|all] [--scale N]\n"
    "                    [-o OUT] [--password TEXT] [--force] [--key-pause SECONDS]\n"
    "                    [--reading-time SECONDS] TUTORIAL\n"
    "       vktut cut TUTORIAL STOPS [-o OUT] [--password TEXT] [--force]\n"
    "       vktut retime TUTORIAL [--speed F] [--max-pause SECONDS] [-o OUT] [--password TEXT] [--force]\n"
    "       vktut join A B... -o OUT [--password TEXT] [--force]\n"
    "       (for --password TEXT: --password-file FILE, or --password - for standard input)\n"
    "       vktut --help | --version\n";

int usage() {
    std::cerr << usage_lines;
    return exit_usage;
}

// Read piece by piece and written as it goes, so that memory stays flat for any size.
int dump(const fs::path& path) {
    std::string error;
    const int fd = vk::record::open_regular_file(path.string(), error);
    if (fd < 0) {
        std::cerr << "vktut: " << error << "\n";
        return exit_io;
    }
    std::cout << "# " << path.filename().string() << "\n";
    vk::vktut::StreamDump dumper([](std::string_view text) { std::cout.write(text.data(), static_cast<std::streamsize>(text.size())); });
    std::vector<std::uint8_t> buffer(1 << 18);
    long n;
    while ((n = vk::record::read_some(fd, reinterpret_cast<char*>(buffer.data()), buffer.size())) > 0) {
        dumper.feed(std::span(buffer.data(), static_cast<std::size_t>(n)));
    }
    const int read_errno = errno;
    ::close(fd);
    if (n < 0) {
        std::cout.flush();
        std::cerr << "vktut: cannot read " << path.string() << ": " << std::strerror(read_errno) << "\n";
        return exit_io;
    }
    dumper.finish();
    if (!std::cout.flush()) {
        std::cerr << "vktut: cannot write the dump to standard output\n";
        return exit_io;
    }
    return exit_ok;
}

int build(const fs::path& source, std::optional<fs::path> target, bool force) {
    std::string text, error;
    if (!vk::record::read_regular_file(source.string(), text, error)) {
        std::cerr << "vktut: " << error << "\n";
        return exit_io;
    }
    const vk::vktut::BuildResult result = vk::vktut::build_tutorial(text);
    for (const auto& w : result.warnings) {
        std::cerr << source.string() << ":" << w.line << ": warning: " << w.message << "\n";
    }
    for (const auto& e : result.errors) {
        std::cerr << source.string() << ":" << e.line << ": " << e.message << "\n";
    }
    if (!result.errors.empty()) return exit_usage;
    if (!target) target = fs::path(source).replace_extension(".tut");
    if (!vk::record::write_tutorial(target->string(), result.bytes, force, error)) {
        std::cerr << "vktut: " << error << "\n";
        return exit_io;
    }
    return exit_ok;
}

// cut, retime and join, each with the options it takes.
int edit(const std::vector<std::string>& args, const vk::CommandLine& line) {
    const bool retiming = args[0] == "retime";
    if (line.value("--idle-limit") || line.value("--format") || line.value("--stop") || line.value("--scale") ||
        (!retiming && (line.value("--speed") || line.value("--max-pause")))) {
        return usage();
    }
    std::optional<std::string> password;
    if (auto failed = vk::vktut::password_option(line, password)) return *failed;
    const vk::record::EditTarget target{line.value("-o"), password, line.value("--force").has_value()};
    const std::vector<std::string> operands(args.begin() + 1, args.end());
    if (retiming) return vk::record::retime_command(operands, line.value("--speed"), line.value("--max-pause"), target);
    if (args[0] == "cut") return vk::record::cut_command(operands, target);
    return vk::record::join_command(operands, target);
}

}  // namespace

int main(int argc, char** argv) {
    const vk::ProgramText text{"vktut", usage_lines, vk::vktut::help_text};
    const vk::DeclaredOption options[] = {{"-o", true},       {"--idle-limit", true}, {"--force", false},
                                      {"--format", true}, {"--password", true},
                                      {"--password-file", true},
                                      {"--speed", true},  {"--max-pause", true},
                                      {"--stop", true},   {"--scale", true},
                                      {"--key-pause", true}, {"--reading-time", true}};
    const vk::CommandLine line =
        vk::read_command_line(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), text, options);
    if (line.exit_code) return *line.exit_code;
    const std::vector<std::string>& args = line.operands;
    const std::optional<std::string> target = line.value("-o");
    if (args.size() == 2 && args[0] == "import") {
        const auto idle = line.value("--idle-limit");
        return vk::vktut::import_command(args[1], target ? &*target : nullptr, idle ? &*idle : nullptr,
                                         line.value("--force").has_value());
    }
    if (!args.empty() && args[0] == "export") {
        const auto format = line.value("--format");
        std::optional<std::string> password;
        if (auto failed = vk::vktut::password_option(line, password)) return *failed;
        const auto stop = line.value("--stop");
        const auto scale = line.value("--scale");
        const auto key_pause = line.value("--key-pause");
        const auto reading_time = line.value("--reading-time");
        const auto given = [](const std::optional<std::string>& v) { return v ? &*v : nullptr; };
        const vk::vktut::ExportOptions export_options{given(format),       given(target),
                                                      given(password),     given(stop),
                                                      given(scale),        given(key_pause),
                                                      given(reading_time), line.value("--force").has_value()};
        return vk::vktut::export_command({args.begin() + 1, args.end()}, export_options,
                                         vk::pc::own_program_path(argv[0]));
    }
    if (!args.empty() && (args[0] == "cut" || args[0] == "retime" || args[0] == "join")) return edit(args, line);
    if (line.value("--idle-limit") || line.value("--format") || line.value("--password") ||
        line.value("--password-file") || line.value("--speed") || line.value("--max-pause") || line.value("--stop") ||
        line.value("--scale") || line.value("--key-pause") || line.value("--reading-time")) {
        return usage();
    }
    const bool force = line.value("--force").has_value();
    if (args.size() == 2 && args[0] == "dump" && !target && !force) return dump(args[1]);
    if (args.size() == 2 && args[0] == "build") {
        return build(args[1], target ? std::optional<fs::path>(*target) : std::nullopt, force);
    }
    return usage();
}
