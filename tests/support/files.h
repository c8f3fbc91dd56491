// Temporary folders on the real filesystem, and running the built programs in them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vk::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Makes a folder read-only for as long as it lives: its mode for an ordinary user; for
// root, which writes through modes, a read-only bind mount of the folder onto itself.
// ok() is false (with why()) where neither can be had.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    std::string path_;
    std::string why_;
    bool mounted_ = false;
};

std::string read_file(const std::string& path);           // empty when missing
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
std::string bytes(std::initializer_list<int> values);     // {0x0F, 0x1E, 0x61} -> the bytes

struct RunResult {
    int exit_code = -1;   // 128 + signal when killed
    std::string out;
    std::string err;
    long peak_memory_kib = 0;  // the program's largest resident size (its rusage)
};

struct RunOptions {
    std::string cwd;                               // empty: the current folder
    std::map<std::string, std::string> env;        // added to (or replacing in) the environment
    std::vector<std::string> unset;                // removed from the environment
    std::string input;                             // standard input
    long file_size_limit = -1;                     // RLIMIT_FSIZE in bytes, -1 for none
};

// A program run under strace (argv[0] named so) has the sanitizers' leak check off: it
// cannot work under ptrace.
RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options = {});

// Paths of the built programs and shipped files.
std::string bin_path(const std::string& name);     // VKEDIT_BIN_DIR/name
std::string source_path(const std::string& name);  // VKEDIT_SOURCE_DIR/name

// Builds a tutorial from the text form with the built vktut; fails the test on an error.
void build_tutorial(const std::string& text, const std::string& out_path);

}  // namespace vk::test
