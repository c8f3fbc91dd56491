#include "run/tutorial_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "pc/dos_file.h"

namespace vk {

namespace {

// The lock descriptors of the run: one per file that has carried the tutorial's name.
// Close-on-exec, so that a child program holds none of them.
std::vector<int> lock_fds;

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process holding a whole-file lock on the file, as the kernel lists it in /proc/locks
// ("1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"); -1 when it cannot be told.
int lock_holder(const struct stat& st) {
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") != std::string::npos) continue;  // a waiter, not a holder
        std::istringstream words(line);
        std::string word, previous;
        while (words >> word) {
            if (word == wanted) {
                try {
                    return std::stoi(previous);
                } catch (...) {
                    return -1;
                }
            }
            previous = word;
        }
    }
    return -1;
}

// Locks the file at `path` for this run. 0 when locked (or when there is no regular file
// there), the holder's pid (or -1) when another process has it.
int take_lock(const std::string& path) {
    // A few tries: the name may be given to a new file between the open and the lock.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return 0;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return 0;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int holder = errno == EWOULDBLOCK ? lock_holder(st) : 0;
            ::close(fd);
            return holder;
        }
        struct stat now;
        if (::stat(path.c_str(), &now) == 0 && same_file(st, now)) {
            lock_fds.push_back(fd);
            return 0;
        }
        ::close(fd);
    }
    return 0;
}

enum class Copy : std::uint8_t { made, name_taken, failed };

// A copy made afresh at `to`, with the mode of `from` from its first moment, then its
// owner and group where they may be given. A copy that fails is removed.
Copy copy_file(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return Copy::failed;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return Copy::failed;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        bool taken = errno == EEXIST;
        ::close(in);
        return taken ? Copy::name_taken : Copy::failed;
    }
    if (::fchown(out, st.st_uid, st.st_gid) != 0 && ::fchown(out, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Neither could be given: the copy stays ours, with the tutorial's mode bits.
    }
    bool ok = ::fchmod(out, st.st_mode & 0777) == 0;
    std::vector<char> block(64 * 1024);
    for (;;) {
        ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, block.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ok = false;
            else done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    if (::fsync(out) != 0) ok = false;
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok ? Copy::made : Copy::failed;
}

// A name beside `backup` for the new backup while it is made: BACKUP.XXXXXX, six letters
// or digits that no file there has.
std::string name_for_new_backup(const std::string& backup) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string name = backup + ".";
    for (int i = 0; i < 6; ++i) name += letters[pick(random)];
    return name;
}

// The tutorial under a new name beside the backup (in `made`): a second name (a hard
// link), or a copy where the filesystem refuses links. False when neither can be made.
bool second_name_or_copy(const std::string& tutorial, const std::string& backup, std::string& made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = name_for_new_backup(backup);
        if (::linkat(AT_FDCWD, tutorial.c_str(), AT_FDCWD, made.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno == EEXIST) continue;
        bool refused = errno == EPERM || errno == EXDEV || errno == EMLINK || errno == EOPNOTSUPP;
        if (!refused) return false;
        Copy copy = copy_file(tutorial, made);
        if (copy != Copy::name_taken) return copy == Copy::made;
    }
    return false;
}

}  // namespace

int lock_file(const std::string& path) { return take_lock(path); }

void drop_old_locks(const std::string& tutorial) {
    struct stat named;
    bool has_name = ::stat(tutorial.c_str(), &named) == 0;
    std::vector<int> kept;
    for (int fd : lock_fds) {
        struct stat st;
        if (has_name && ::fstat(fd, &st) == 0 && same_file(st, named)) {
            kept.push_back(fd);
        } else {
            ::close(fd);
        }
    }
    lock_fds = kept;
}

bool keep_stale_work_file(const std::string& work, std::string& kept) {
    kept.clear();
    struct stat st;
    if (::lstat(work.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return true;
    if (!S_ISREG(st.st_mode) || st.st_size == 0) {
        ::unlink(work.c_str());
        return true;
    }
    for (int n = 1; n < 1000; ++n) {
        std::string name = work + "." + std::to_string(n);
        if (::renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            kept = name;
            pc::sync_folder_of(kept);
            return true;
        }
        if (errno != EEXIST) break;
    }
    return false;
}

bool make_backup(const std::string& tutorial, const std::string& backup) {
    std::string made;
    if (!second_name_or_copy(tutorial, backup, made)) return false;
    // In one step the new backup takes the name: the old one stays until then. (Where the
    // backup already was a name of the tutorial, the rename leaves both names: one goes.)
    bool renamed = ::rename(made.c_str(), backup.c_str()) == 0;
    ::unlink(made.c_str());
    return renamed && pc::sync_folder_of(backup);
}

const char* replace_tutorial(const std::string& work, const std::string& tutorial) {
    if (::rename(work.c_str(), tutorial.c_str()) != 0) return "Could not replace tutorial file '%s'";
    if (!pc::sync_folder_of(tutorial)) return "Replaced '%s', but its folder could not be synced";
    return nullptr;
}

}  // namespace vk
