/*
 * Gives tests real folders and files and runs the built programs on them as child processes. A run
 * takes its input from an unlinked temporary file, collects output and errors through two pipes,
 * and then reaps the child for its exit status and memory use. The folder classes undo their work
 * in their destructors, so a ReadOnlyFolder must go before the TempDir that holds it.
 */
#include "support/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vk::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vkedit-test-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ReadOnlyFolder::ReadOnlyFolder(const std::string& path) : path_(path) {
    if (::geteuid() != 0) {
        if (::chmod(path_.c_str(), 0555) != 0) why_ = std::strerror(errno);
        return;
    }
    // A bind mount gets its read-only flag from a second, remounting call, since the first one
    // ignores MS_RDONLY.
    if (::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why_ = std::string("cannot bind-mount a folder here: ") + std::strerror(errno);
        return;
    }
    // Set before the remount, so that the destructor takes the bind mount away even when making it
    // read-only fails.
    mounted_ = true;
    if (::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        why_ = std::string("cannot make a bind mount read-only here: ") + std::strerror(errno);
    }
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (mounted_) {
        ::umount2(path_.c_str(), MNT_DETACH);
    } else if (::geteuid() != 0) {
        ::chmod(path_.c_str(), 0755);
    }
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

std::string bin_path(const std::string& name) { return std::string(VKEDIT_BIN_DIR) + "/" + name; }
std::string source_path(const std::string& name) { return std::string(VKEDIT_SOURCE_DIR) + "/" + name; }

namespace {

int temp_fd() {
    char name[] = "/tmp/vkedit-run-XXXXXX";
    int fd = ::mkstemp(name);
    ::unlink(name);
    return fd;
}

}  // namespace

// Output comes through pipes, not files, so that a file-size limit given to the program
// limits only the files it writes itself.
RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options) {
    // Input goes into a file rather than a pipe, so writing it before the child exists cannot
    // block on a full pipe. The child shares the file offset, hence the seek back to 0.
    int in = temp_fd();
    if (::write(in, options.input.data(), options.input.size()) < 0) {
    }
    ::lseek(in, 0, SEEK_SET);
    int out[2], err[2];
    // O_CLOEXEC keeps the original pipe descriptors out of the new program; the copies dup2 makes
    // on 1 and 2 do not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // 126 means the folder could not be entered; 127 below, that execv failed.
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        // Removal comes first, so a name in both unset and env ends up set.
        for (const auto& name : options.unset) ::unsetenv(name.c_str());
        for (const auto& [k, v] : options.env) ::setenv(k.c_str(), v.c_str(), 1);
        // The leak checker of a sanitizer build cannot run under a tracer (strace): it would
        // end the traced program with an error of its own.
        if (!argv.empty() && std::filesystem::path(argv[0]).filename() == "strace" && !options.env.contains("ASAN_OPTIONS")) {
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        }
        if (options.file_size_limit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
            rlimit lim{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::close(in);
    RunResult r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open_pipes = 2;
    char buf[65536];
    // Both pipes are drained together: reading one to its end first could leave the child stuck on
    // the other once that is full. End of file comes only because the parent closed its own write
    // ends.
    while (open_pipes > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe no longer wakes the loop.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.peak_memory_kib = usage.ru_maxrss;
    // Death by SIGKILL, signal 9, gives 137.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

void build_tutorial(const std::string& text, const std::string& out_path) {
    std::string source = out_path + ".vkt";
    write_file(source, text);
    RunResult r = run_program({bin_path("vktut"), "build", "--force", source, "-o", out_path});
    // ASSERT_EQ returns from this function only, so after a failure the caller runs on and the
    // .vkt source stays in place.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::remove(source.c_str());
}

}  // namespace vk::test
