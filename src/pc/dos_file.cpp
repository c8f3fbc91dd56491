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

// A rename is on disk only once its folder is.
void sync_folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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

std::unique_ptr<DosFile> DosFile::open(std::string_view dos_name, Access access, Kind kind) {
    std::string path = host_path(dos_name);
    if (path.empty()) return nullptr;
    int flags = access == Access::read ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<DosFile>(new DosFile(fd, access, kind));
}

DosFile::DosFile(int fd, Access access, Kind kind)
    : fd_(fd), access_(access), kind_(kind), buffer_(new std::uint8_t[capacity]) {
    static std::uint64_t opened = 0;
    serial_ = ++opened;
    if (access_ == Access::write && kind_ == Kind::binary) fast_put_end_ = capacity;
}

void DosFile::refresh_fast_get() {
    bool fast = access_ == Access::read && kind_ == Kind::binary && pushed_ < 0 && !at_ctrl_z_;
    fast_get_end_ = fast ? end_ : 0;
}

DosFile::~DosFile() {
    if (fd_ >= 0) close();
}

bool DosFile::fill() {
    base_ += static_cast<std::int64_t>(end_);
    pos_ = end_ = 0;
    for (;;) {
        ssize_t n = ::pread(fd_, buffer_.get(), capacity, base_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed_ = true;
        end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        refresh_fast_get();
        return end_ > 0;
    }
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
    std::size_t done = 0;
    while (done < count) {
        int c = get();
        if (c < 0) break;
        out[done++] = static_cast<std::uint8_t>(c);
    }
    return done;
}

bool DosFile::flush() {
    if (access_ != Access::write) return true;
    note_written();
    std::size_t written = 0;
    while (written < end_) {
        ssize_t n = ::pwrite(fd_, buffer_.get() + written, end_ - written,
                             base_ + static_cast<std::int64_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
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
        if (::ftruncate(fd_, length) != 0) failed_ = true;
        if (::fsync(fd_) != 0) failed_ = true;
    }
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
}

}  // namespace vk::pc
