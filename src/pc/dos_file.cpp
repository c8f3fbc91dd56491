#include "pc/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/pc.h"

namespace vk::pc {

namespace {

constexpr std::uint8_t ctrl_z = 0x1A;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed = 0x0A;

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` but for case, or `name` itself.
std::string match_case(const std::string& dir, const std::string& name) {
    std::string exact = dir + name;
    if (name.empty() || name == "." || name == ".." || exists(exact)) return name;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return name;
    std::string found = name;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

std::string host_path(std::string_view dos_name) {
    std::string name(dos_name);
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    // Drive letters name no place on this system: the path goes on from there as written.
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        name.erase(0, 2);
    }
    if (name.empty() || exists(name)) return name;

    std::string resolved = name[0] == '/' ? "/" : "";
    std::size_t start = name[0] == '/' ? 1 : 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::size_t stop = slash == std::string::npos ? name.size() : slash;
        std::string part = name.substr(start, stop - start);
        resolved += match_case(resolved, part);
        if (slash == std::string::npos) break;
        resolved += '/';
        start = slash + 1;
    }
    return resolved;
}

bool sync_folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

bool dos_file_exists(std::string_view dos_name) { return exists(host_path(dos_name)); }

bool dos_delete(std::string_view dos_name) {
    std::string path = host_path(dos_name);
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool dos_rename(std::string_view from, std::string_view to) {
    std::string source = host_path(from);
    std::string target = host_path(to);
    if (source.empty() || target.empty() || !exists(source) || exists(target)) return false;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) return false;
    sync_folder_of(target);
    return true;
}

// ---- DosFile ------------------------------------------------------------------------------

// Only regular files are read: a FIFO would block, a device never end. O_NONBLOCK keeps the
// open itself from waiting on a FIFO; reads of a regular file never wait anyway.
// A written file is made afresh: a file or a link standing at its name (a stale file, a
// planted link) is removed, and the new file is created exclusively, so that no link is
// ever followed and no other file is written through the name. Anything else there (a
// folder, a FIFO, a device) stays, and the open fails.
std::unique_ptr<DosFile> DosFile::open(std::string_view dos_name, Access access, Kind kind, unsigned create_mode) {
    std::string path = host_path(dos_name);
    if (path.empty()) return nullptr;
    int fd;
    if (access == Access::read) {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } else {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
            ::unlink(path.c_str());
        }
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, create_mode & 0777);
    }
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<DosFile>(new DosFile(fd, access, kind));
}

std::unique_ptr<DosFile> DosFile::open_discarding() {
    int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::unique_ptr<DosFile>(new DosFile(fd, Access::write, Kind::binary));
}

std::int64_t DosFile::size() const {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

void DosFile::take_permissions_of(const DosFile& other) {
    struct stat st;
    if (fd_ < 0 || ::fstat(other.fd_, &st) != 0) return;
    // Owner and group only where this process may give them; the mode bits always.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Neither could be given: the file stays ours, with the tutorial's mode bits.
    }
    ::fchmod(fd_, st.st_mode & 07777);
}

unsigned DosFile::permission_bits() const {
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0;
}

bool DosFile::same_file(const std::string& path) const {
    struct stat mine, theirs;
    return fd_ >= 0 && ::fstat(fd_, &mine) == 0 && ::stat(path.c_str(), &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

DosFile::DosFile(int fd, Access access, Kind kind)
    : fd_(fd), access_(access), kind_(kind), buffer_(new std::uint8_t[capacity]) {
    static std::uint64_t opened = 0;
    serial_ = ++opened;
    if (access_ == Access::read) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (access_ == Access::write && kind_ == Kind::binary) fast_put_end_ = capacity;
}

void DosFile::refresh_fast_get() {
    bool fast = access_ == Access::read && kind_ == Kind::binary && pushed_ < 0 && !at_ctrl_z_;
    fast_get_end_ = fast ? end_ : 0;
}

DosFile::~DosFile() {
    if (fd_ >= 0) close();
}

// Once a read has failed the file reads as ended for good, and failed() says why: every
// reader that meets the end looks there once, so a read error is never taken for the end
// of the file, and the bytes already read are not read twice.
bool DosFile::fill() {
    // A read is a DOS service: the host may look at what happened meanwhile (a signal that
    // ends the run comes through here during a fast-forward, which waits for nothing).
    if (detail::current_pc) detail::current_pc->host().file_read(*detail::current_pc);
    base_ += static_cast<std::int64_t>(end_);
    pos_ = end_ = 0;
    while (!failed_) {
        ssize_t n = ::pread(fd_, buffer_.get(), capacity, base_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed_ = true;
        end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        break;
    }
    refresh_fast_get();
    return end_ > 0;
}

int DosFile::get_slow() {
    if (pushed_ >= 0) {
        int c = pushed_;
        pushed_ = -1;
        refresh_fast_get();
        return c;
    }
    if (access_ != Access::read || at_ctrl_z_) return -1;
    for (;;) {
        if (pos_ >= end_ && !fill()) return -1;
        std::uint8_t c = buffer_[pos_++];
        if (kind_ == Kind::binary) return c;
        if (c == carriage_return) continue;
        if (c == ctrl_z) {
            at_ctrl_z_ = true;
            return -1;
        }
        return c;
    }
}

std::size_t DosFile::read(std::uint8_t* out, std::size_t count) {
    // Binary reads copy whole spans of the buffer; text mode (carriage returns, Ctrl-Z) and
    // a pushed-back byte go byte by byte.
    bool spans = access_ == Access::read && kind_ == Kind::binary;
    std::size_t done = 0;
    while (done < count) {
        if (spans && pushed_ < 0) {
            if (pos_ >= end_ && !fill()) break;
            std::size_t n = std::min(count - done, end_ - pos_);
            std::memcpy(out + done, buffer_.get() + pos_, n);
            pos_ += n;
            done += n;
            continue;
        }
        int c = get();
        if (c < 0) break;
        out[done++] = static_cast<std::uint8_t>(c);
    }
    return done;
}

// Positions are signed 32 bits: a file never grows past them, it fails as a full disk does.
bool DosFile::write_at(std::int64_t position, const std::uint8_t* bytes, std::size_t count) {
    if (position + static_cast<std::int64_t>(count) > largest_position) {
        failed_ = true;
        return false;
    }
    std::size_t written = 0;
    while (written < count) {
        ssize_t n = ::pwrite(fd_, bytes + written, count - written, position + static_cast<std::int64_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    start_write_back(position + static_cast<std::int64_t>(count));
    return true;
}

// The disk writes start while the run goes on, a few MiB at a time, so that the sync at
// the close has little left to do. Only a hint: the close's fsync makes the file durable.
void DosFile::start_write_back(std::int64_t written_to) {
    constexpr std::int64_t step = 4 << 20;
    if (written_to - write_back_from_ < step) return;
    ::sync_file_range(fd_, write_back_from_, written_to - write_back_from_, SYNC_FILE_RANGE_WRITE);
    write_back_from_ = written_to;
}

bool DosFile::flush() {
    if (access_ != Access::write) return true;
    note_written();
    if (end_ > 0) write_at(base_, buffer_.get(), end_);
    base_ += static_cast<std::int64_t>(pos_);
    pos_ = end_ = 0;
    return !failed_;
}

void DosFile::put_slow(std::uint8_t byte) {
    if (access_ != Access::write) {
        failed_ = true;
        return;
    }
    auto raw = [this](std::uint8_t b) {
        if (pos_ >= capacity) flush();
        buffer_[pos_++] = b;
        note_written();
    };
    if (kind_ == Kind::text && byte == line_feed) raw(carriage_return);
    raw(byte);
}

void DosFile::write(const std::uint8_t* in, std::size_t count) {
    if (fast_put_end_ != 0 && count >= capacity / 2) {
        // A long span goes to the file straight from where it is, behind what is buffered.
        flush();
        write_at(base_, in, count);
        base_ += static_cast<std::int64_t>(count);
        return;
    }
    while (fast_put_end_ != 0 && count > 0) {
        if (pos_ >= fast_put_end_) flush();
        std::size_t n = std::min(count, fast_put_end_ - pos_);
        std::memcpy(buffer_.get() + pos_, in, n);
        pos_ += n;
        in += n;
        count -= n;
    }
    for (std::size_t i = 0; i < count; ++i) put(in[i]);
}

bool DosFile::seek(std::int32_t position) {
    if (position < 0 || fd_ < 0) return false;
    pushed_ = -1;
    at_ctrl_z_ = false;
    if (access_ == Access::write) note_written();
    std::int64_t target = position;
    if (target >= base_ && target <= base_ + static_cast<std::int64_t>(end_)) {
        pos_ = static_cast<std::size_t>(target - base_);
        refresh_fast_get();
        return true;
    }
    if (access_ == Access::write) {
        flush();
    }
    base_ = target;
    pos_ = end_ = 0;
    refresh_fast_get();
    return true;
}

bool DosFile::close() {
    if (fd_ < 0) return false;
    if (access_ == Access::write) {
        std::int64_t length = tell();
        flush();
        // After a failed write the file's end means nothing; it is not stretched to length.
        if (!failed_ && ::ftruncate(fd_, length) != 0) failed_ = true;
        if (::fsync(fd_) != 0) failed_ = true;
    }
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
}

}  // namespace vk::pc
