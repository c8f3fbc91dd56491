/*
 * Collects output in memory and writes it to a temporary file, which takes the target's name only
 * once all of it is on disk. A caller goes through create, any number of writes and one commit;
 * the first write error is remembered, makes later writes fail and is reported by the commit. An
 * object destroyed without a commit removes its temporary file.
 */
#include "run/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vk {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t buffer_size = 1 << 16;

std::string exists_message(const fs::path& target, ForceSays force_says) {
    return target.string() + " exists (--force " + (force_says == ForceSays::replaces ? "replaces" : "overwrites") +
           " it)";
}

// A bare name such as "a.tut" has an empty parent path, which could not be opened as a folder; it
// stands for the current one.
fs::path folder_of(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::create(const fs::path& target, bool replace, std::string& error,
                                               ForceSays force_says) {
    struct stat existing {};
    // lstat looks at the name itself, so a link counts as existing even when it points nowhere.
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists && !replace) {
        error = exists_message(target, force_says);
        return nullptr;
    }
    // In the target's own folder, since a rename cannot cross filesystems. mkstemp replaces the
    // six X in place, so `temp` then holds the real name.
    std::string temp = (folder_of(target) / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write in " + folder_of(target).string() + ": " + std::strerror(errno);
        return nullptr;
    }
    // mkstemp makes the file for its owner alone: a new file gets the usual mode, a
    // replaced one keeps its own, its owner and its group (through a link, the file's).
    mode_t mode = 0;
    // stat follows a link, unlike the lstat above, and refills `existing` with the file behind it.
    if (exists && ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        // The owner and group too, where this user may give them (else the group alone).
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            // An owner of -1 leaves the owner as it is.
            [[maybe_unused]] const int r = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
        }
        mode = existing.st_mode & 0777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. With a umask of 022
        // a new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    return std::unique_ptr<OutputFile>(new OutputFile(target, std::move(temp), fd, replace, force_says));
}

OutputFile::OutputFile(fs::path target, std::string temp, int fd, bool replace, ForceSays force_says)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(fd), replace_(replace), force_says_(force_says) {
    buffer_.reserve(buffer_size);
}

// After a commit fd_ is -1 and temp_ is empty, so nothing is closed or removed twice.
OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    discard();
}

void OutputFile::discard() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool OutputFile::flush() {
    const char* data = buffer_.data();
    std::size_t size = buffer_.size();
    // write may take only part of the data, so the loop goes on with the rest; an interrupted call
    // is repeated.
    while (size > 0 && !failed_) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            // A write that returns 0 sets no errno, so it is recorded as a full disk.
            error_number_ = n < 0 ? errno : ENOSPC;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return !failed_;
}

bool OutputFile::write(std::string_view bytes) {
    if (failed_) return false;
    // With 65000 bytes held, 1000 more would pass 65536, so the held ones go out first. This also
    // leaves the buffer empty before the assign below, which would otherwise overwrite bytes still
    // waiting.
    if (buffer_.size() + bytes.size() > buffer_size && !flush()) return false;
    if (bytes.size() >= buffer_size) {
        buffer_.assign(bytes);
        return flush();
    }
    buffer_ += bytes;
    return true;
}

bool OutputFile::commit(std::string& error) {
    // Also false when an earlier write failed; error_number_ then still holds that first cause.
    bool ok = flush();
    if (ok && ::fsync(fd_) != 0) {
        ok = false;
        error_number_ = errno;
    }
    // Closed even after a failure, but a close error is recorded only if nothing failed before it.
    if (::close(fd_) != 0 && ok) {
        ok = false;
        error_number_ = errno;
    }
    fd_ = -1;
    if (!ok) {
        error = "cannot write " + target_.string() + ": " + std::strerror(error_number_);
        discard();
        return false;
    }
    // Without --force a file that appeared meanwhile is not replaced either.
    const int r = replace_ ? ::rename(temp_.c_str(), target_.c_str())
                           : ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    if (r != 0) {
        error = errno == EEXIST ? exists_message(target_, force_says_)
                                : "cannot write " + target_.string() + ": " + std::strerror(errno);
        discard();
        return false;
    }
    // The temporary name is gone now; clearing it keeps the destructor from unlinking it.
    temp_.clear();
    // Syncing the folder makes the rename itself last through a crash. The new file is already in
    // place, so a failure here does not change the result.
    const int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool write_whole_file(const fs::path& target, std::string_view bytes, bool replace, std::string& error,
                      ForceSays force_says) {
    auto file = OutputFile::create(target, replace, error, force_says);
    if (!file) return false;
    file->write(bytes);  // a failed write is reported by the commit
    return file->commit(error);
}

}  // namespace vk
