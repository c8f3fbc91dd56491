// vktut: tutorial files to text and back.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "export.h"
#include "pc/dos_process.h"
#include "file_write.h"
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
    std::cerr << "usage: vktut dump FILE | vktut build TEXT [-o FILE]\n"
                 "     | vktut export [--format cast|cast3|html] [-o OUT] [--password TEXT] TUTORIAL\n"
                 "     | vktut --help\n";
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
    const std::string_view bytes(reinterpret_cast<const char*>(result.bytes.data()), result.bytes.size());
    if (!vk::vktut::write_atomically(*target, bytes)) {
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
    if (!args.empty() && args[0] == "export") {
        return vk::vktut::export_command({args.begin() + 1, args.end()}, vk::pc::own_program_path(argv[0]));
    }
    if (args.size() == 2 && args[0] == "dump") return dump(args[1]);
    if (args.size() == 2 && args[0] == "build") return build(args[1], std::nullopt);
    if (args.size() == 4 && args[0] == "build" && args[2] == "-o") return build(args[1], args[3]);
    return usage();
}
