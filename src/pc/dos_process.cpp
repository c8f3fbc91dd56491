/*
 * Finds a program by DOS naming rules, runs it and waits for its end, with the environment as this
 * process has it at that moment. find_program() gives a host path or an empty string, and
 * run_child() takes such a path without any search of its own, so the lookup comes first.
 */
#include "pc/dos_process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc/dos_file.h"
#include "pc/pc.h"

extern char** environ;

namespace vk::pc {

namespace {

bool is_executable_file(const std::string& path) {
    struct stat st;
    // Directories can carry the execute bit too, so a regular file is asked for; links are
    // followed.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool has_extension(std::string_view name) {
    // Only the last component counts: TOOLS.D\ED has no extension.
    std::size_t slash = name.find_last_of("/\\");
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return last.find('.') != std::string_view::npos;
}

// The name as written, then with the extensions DOS tries for a bare program name.
std::string first_executable(const std::string& path, bool try_extensions) {
    // Whatever the case of the name, as DOS finds a file.
    std::string as_written = host_path(path);
    // For a bare ED the order is ED, ED.COM, ED.EXE, and the first executable one wins.
    if (is_executable_file(as_written)) return as_written;
    if (try_extensions) {
        for (const char* ext : {".COM", ".EXE"}) {
            std::string resolved = host_path(path + ext);
            if (is_executable_file(resolved)) return resolved;
        }
    }
    return {};
}

}  // namespace

std::optional<std::string> env_get(std::string_view name) {
    std::string key(name);
    const char* value = std::getenv(key.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

void env_put(std::string_view entry) {
    // The split is at the first '=', so A=B=C sets A to B=C; an entry without a name is ignored.
    std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq == 0) return;
    std::string name(entry.substr(0, eq));
    std::string value(entry.substr(eq + 1));
    ::setenv(name.c_str(), value.c_str(), 1);
}

std::string own_program_path(const char* argv0) {
    char buf[PATH_MAX];
    // readlink() writes no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
    if (argv0) {
        if (char* real = ::realpath(argv0, nullptr)) {
            std::string path(real);
            std::free(real);
            return path;
        }
    }
    return argv0 ? argv0 : "";
}

std::string find_program(std::string_view name, bool search_path) {
    if (name.empty()) return {};
    bool try_extensions = !has_extension(name);
    std::string written = host_path(name);
    // C:\BIN\ED has a slash after host_path() and is never looked up in PATH; C:ED becomes ED and
    // can be.
    if (!search_path || written.find('/') != std::string::npos) {
        return first_executable(written, try_extensions);
    }
    std::string path = env_get("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t colon = path.find(':', start);
        std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty PATH entry is skipped, not taken as the current folder.
        if (!dir.empty()) {
            std::string found = first_executable(dir + "/" + written, try_extensions);
            if (!found.empty()) return found;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}

int run_child(const std::string& program, const std::vector<std::string>& args) {
    Pc& pc = machine();
    pc.host().child_starting(pc);
    std::vector<char*> argv;
    std::string argv0 = program;
    argv.push_back(argv0.data());
    // argv holds pointers into these strings, so the copies are complete before the pointers are
    // taken and live until the spawn.
    std::vector<std::string> copies(args);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Stays -1 when nothing could be started.
    int status = -1;
    pid_t pid;
    if (!program.empty() && ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        int raw = 0;
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        // A child ended by signal 9 gives 137, as a shell reports it.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    pc.host().child_ended(pc);
    return status;
}

}  // namespace vk::pc
