// vktut: tutorial files to text and back.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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

int usage() {
    std::cerr << "usage: vktut dump FILE | vktut build TEXT [-o FILE] | vktut --help\n";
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
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << vk::vktut::help_text;
        return exit_ok;
    }
    if (args.size() == 2 && args[0] == "dump") return dump(args[1]);
    if (args.size() == 2 && args[0] == "build") return build(args[1], std::nullopt);
    if (args.size() == 4 && args[0] == "build" && args[2] == "-o") return build(args[1], args[3]);
    return usage();
}
