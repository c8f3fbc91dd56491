// vktut: tutorial files to text and back.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cast_import.h"
#include "run/command_line.h"
#include "text_form.h"

namespace fs = std::filesystem;

namespace {

constexpr int exit_ok = 0;
constexpr int exit_io = 1;
constexpr int exit_usage = 2;

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr const char* usage_lines =
    "usage: vktut dump FILE\n"
    "       vktut build TEXT [-o FILE]\n"
    "       vktut import [-o TUTORIAL] [--idle-limit SECONDS] [--force] RECORDING.cast\n"
    "       vktut --help | --version\n";

int usage() {
    std::cerr << usage_lines;
    return exit_usage;
}

int dump(const fs::path& path) {
    const auto content = read_file(path);
    if (!content) {
        std::cerr << "vktut: cannot read " << path.string() << "\n";
        return exit_io;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(content->data());
    std::cout << "# " << path.filename().string() << "\n"
              << vk::vktut::dump_text(std::span(data, content->size()));
    return std::cout.flush() ? exit_ok : exit_io;
}

// Writes beside the target and renames, so that a failure leaves no partial file.
bool write_atomically(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
    fs::path temp = target;
    temp += ".vktut-tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temp, target, error);
    if (error) fs::remove(temp, error);
    return !error;
}

int build(const fs::path& source, std::optional<fs::path> target) {
    const auto text = read_file(source);
    if (!text) {
        std::cerr << "vktut: cannot read " << source.string() << "\n";
        return exit_io;
    }
    const vk::vktut::BuildResult result = vk::vktut::build_tutorial(*text);
    for (const auto& w : result.warnings) {
        std::cerr << source.string() << ":" << w.line << ": warning: " << w.message << "\n";
    }
    for (const auto& e : result.errors) {
        std::cerr << source.string() << ":" << e.line << ": " << e.message << "\n";
    }
    if (!result.errors.empty()) return exit_usage;
    if (!target) target = fs::path(source).replace_extension(".tut");
    if (!write_atomically(*target, result.bytes)) {
        std::cerr << "vktut: cannot write " << target->string() << "\n";
        return exit_io;
    }
    return exit_ok;
}

}  // namespace

int main(int argc, char** argv) {
    const vk::ProgramText text{"vktut", usage_lines, vk::vktut::help_text};
    const vk::OptionSpec options[] = {{"-o", true}, {"--idle-limit", true}, {"--force", false}};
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
    if (line.value("--idle-limit") || line.value("--force")) return usage();
    if (args.size() == 2 && args[0] == "dump" && !target) return dump(args[1]);
    if (args.size() == 2 && args[0] == "build") {
        return build(args[1], target ? std::optional<fs::path>(*target) : std::nullopt);
    }
    return usage();
}
