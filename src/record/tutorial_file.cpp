#include "record/tutorial_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vk::record {

namespace {

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// The new file takes the mode, owner and group of the file it replaces, set before a byte
// is written, so that it is never open to more users than the old one was. Owner and group
// are kept where this process may set them (the group alone where it may set only that).
void take_attributes_of(const std::string& path, int fd) {
    struct stat old;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] int r = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        ::fchmod(fd, old.st_mode & 0777);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

}  // namespace

bool write_tutorial(const std::string& path, std::span<const std::uint8_t> bytes, bool overwrite,
                    std::string& error) {
    namespace fs = std::filesystem;
    if (!overwrite && fs::exists(fs::symlink_status(path))) {
        error = path + " exists (--force overwrites it)";
        return false;
    }
    fs::path target(path);
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = failure("write in", folder.string());
        return false;
    }
    // mkstemp makes the file for its owner alone.
    take_attributes_of(path, fd);
    bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!ok) error = failure("write", temp);
    if (::close(fd) != 0 && ok) {
        error = failure("write", temp);
        ok = false;
    }
    if (ok) {
        // Without --force a file that appeared meanwhile is not replaced either.
        int r = overwrite
                    ? ::rename(temp.c_str(), path.c_str())
                    : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        if (r != 0) {
            error =
                errno == EEXIST ? path + " exists (--force overwrites it)" : failure("write", path);
            ok = false;
        }
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace vk::record
