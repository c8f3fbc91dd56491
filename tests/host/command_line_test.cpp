// The command line as every program of the tool chain reads it.
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace vk {
namespace {

// Runs read_command_line on short argument lists and compares operands, option values, exit code
// and printed text with literals. Every case passes through read(), which hands the parser one
// program text and one option table, with both output streams pointed at memory. An unset exit
// code means the program may go on, 0 follows help or version, and 1 follows a refusal.
const ProgramText tool{"tool", "usage: tool [-o FILE] [NAME]\n", "usage: tool [-o FILE] [NAME]\nhelp text\n"};
// The flag says whether the option takes the next argument as its value: -o does, -q stands alone,
// so "-q name" leaves name as an operand.
const DeclaredOption tool_options[] = {{"-o", true}, {"-q", false}};

struct Read {
    CommandLine line;
    std::string out;
    std::string err;
};

// Captures what the reader prints on each stream.
class Capture {
  public:
    // The stream writes through the addresses of text_ and size_. Both are declared before file_,
    // so their initializers have run by the time the stream opens and cannot overwrite what it
    // stores there.
    Capture() : file_(::open_memstream(&text_, &size_)) {}
    ~Capture() {
        // Closing comes first because it may still update text_. The buffer then belongs to the
        // caller and needs free.
        if (file_) std::fclose(file_);
        std::free(text_);
    }
    // A copy would close the same stream and free the same buffer a second time.
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::FILE* file() { return file_; }
    std::string text() {
        // open_memstream brings the pointer and the size up to date only at a flush or a close.
        std::fflush(file_);
        return std::string(text_, size_);
    }

  private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

Read read(std::vector<const char*> arguments) {
    Capture out, err;
    Read r;
    r.line = read_command_line(arguments, tool, tool_options, out.file(), err.file());
    r.out = out.text();
    r.err = err.text();
    return r;
}

// The brackets keep the boundaries visible: {"a b"} gives "[a b]" but {"a", "b"} gives "[a][b]".
std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) s += "[" + p + "]";
    return s;
}

TEST(CommandLine, OperandsOptionsAndTheEndOfOptions) {
    struct Case {
        std::vector<const char*> arguments;
        const char* operands;
        const char* output;  // the value of -o, "" when not given
    };
    for (const Case& c : {
             Case{{}, "", ""},
             Case{{"lesson"}, "[lesson]", ""},
             Case{{"build", "x.vkt", "-o", "x.tut"}, "[build][x.vkt]", "x.tut"},
             Case{{"-o", "a", "-o", "b", "name"}, "[name]", "b"},  // the last one counts
             Case{{"-q", "name"}, "[name]", ""},
             Case{{"--", "-odd-name"}, "[-odd-name]", ""},
             Case{{"--", "--help", "--"}, "[--help][--]", ""},
             Case{{"a", "--", "-o"}, "[a][-o]", ""},
             Case{{"-o", "-dash-file"}, "", "-dash-file"},  // a value may begin with a dash
         }) {
        Read r = read(c.arguments);
        EXPECT_FALSE(r.line.exit_code) << c.operands;
        EXPECT_EQ(joined(r.line.operands), c.operands);
        EXPECT_EQ(r.line.value("-o").value_or(""), c.output) << c.operands;
        EXPECT_EQ(r.out + r.err, "") << c.operands;
    }
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    for (const char* option : {"-h", "--help"}) {
        // The unknown option after the help option must not matter: help is printed and the exit
        // code stays 0.
        Read r = read({"lesson", option, "-unknown"});
        EXPECT_EQ(r.line.exit_code, 0) << option;
        EXPECT_EQ(r.out, tool.help) << option;
        EXPECT_EQ(r.err, "");
    }
    Read r = read({"--version"});
    EXPECT_EQ(r.line.exit_code, 0);
    // The build time varies, so a pattern stands in for it. regex_match must cover the whole
    // output, newline included.
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex("tool 5\\.00, built [A-Z][a-z]{2} \\d\\d \\d{4} at \\d\\d:\\d\\d:\\d\\d UTC\n")))
        << r.out;
}

TEST(CommandLine, UnknownOptionsAndMissingValuesAreRefused) {
    struct Case {
        std::vector<const char*> arguments;
        const char* message;
    };
    for (const Case& c : {
             Case{{"-x"}, "tool: unknown option '-x'\n"},
             Case{{"lesson", "--verbose"}, "tool: unknown option '--verbose'\n"},
             Case{{"-"}, "tool: unknown option '-'\n"},
             Case{{"-help"}, "tool: unknown option '-help'\n"},
             Case{{"-o"}, "tool: option '-o' needs a value\n"},
         }) {
        Read r = read(c.arguments);
        EXPECT_EQ(r.line.exit_code, 1) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(c.message) + tool.usage + "Try 'tool --help' for more.\n");
    }
}

}  // namespace
}  // namespace vk
