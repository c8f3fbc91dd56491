// DOS files as a DOS C program sees them: binary or text mode (text mode drops carriage
// returns and stops at Ctrl-Z when reading, writes CR LF for LF), one byte pushed back in
// front of the read position, signed 32-bit positions, and a written file that ends at its
// write position when it is closed. Names are DOS names: backslashes are separators, a
// drive prefix is ignored, and an existing file whose name differs only in case is found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vk::pc {

class DosFile {
public:
    // read: regular files only (after following links). write: a fresh file, made
    // exclusively where a stale one or a link stood, never written through a link, with
    // the permission bits `create_mode` (less the umask) from its first moment.
    enum class Access : std::uint8_t { read, write };
    enum class Kind : std::uint8_t { binary, text };

    static std::unique_ptr<DosFile> open(std::string_view dos_name, Access access, Kind kind,
                                         unsigned create_mode = 0666);
    // A binary file for writing that keeps nothing (the null device), for a run that
    // writes no work file.
    static std::unique_ptr<DosFile> open_discarding();
    ~DosFile();
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    // Next byte, or -1 at the end (or at a Ctrl-Z in text mode). A read that fails ends
    // the file for good: a reader that meets the end asks failed() whether it was one.
    // The fast paths take one compare: every other case (a pushed-back byte, text mode,
    // the end of the buffer) has its limit set to 0 and goes the slow way.
    int get() {
        if (pos_ < fast_get_end_) return buffer_[pos_++];
        return get_slow();
    }
    // Puts one byte back in front of the read position; the next get() returns it.
    void unget(std::uint8_t byte) {
        pushed_ = byte;
        fast_get_end_ = 0;
    }

    void put(std::uint8_t byte) {
        if (pos_ < fast_put_end_) {
            buffer_[pos_++] = byte;
            return;
        }
        put_slow(byte);
    }
    std::size_t read(std::uint8_t* out, std::size_t count);   // binary reads in bulk
    // The bytes that get() would return next straight from the buffer, without a read;
    // skip() passes over some of them, as that many get() calls would.
    std::size_t buffered(const std::uint8_t*& start) const {
        start = buffer_.get() + pos_;
        return pos_ < fast_get_end_ ? fast_get_end_ - pos_ : 0;
    }
    void skip(std::size_t count) { pos_ += count; }
    void write(const std::uint8_t* in, std::size_t count);

    std::int32_t tell() const {
        return static_cast<std::int32_t>(base_ + static_cast<std::int64_t>(pos_) - (pushed_ >= 0 ? 1 : 0));
    }
    bool seek(std::int32_t position);
    // Moves the read position back over bytes just read: a seek that costs nothing while
    // they are still in the buffer.
    void step_back(std::size_t count) {
        if (pushed_ < 0 && count <= pos_) {
            pos_ -= count;
        } else {
            seek(static_cast<std::int32_t>(tell() - static_cast<std::int64_t>(count)));
        }
    }

    // Positions are signed 32 bits: a file is at most this long, so that the position
    // behind its last byte can still be told.
    static constexpr std::int64_t largest_position = 0x7FFFFFFF;
    std::int64_t size() const;  // the file's length on disk, -1 when unknown
    // Mode bits, and owner and group where the process may set them, as `other` has them.
    void take_permissions_of(const DosFile& other);
    unsigned permission_bits() const;  // rwx for owner, group and others (0 when unknown)
    // Whether `path` names this very file (after following links).
    bool same_file(const std::string& path) const;

    // Writes what is buffered, cuts a written file at its write position, makes it durable
    // (fsync) and closes it. False when any write since opening failed (a full disk, a write
    // past 2 GiB), or the sync or the close did.
    bool close();
    // A read or a write has failed (a disk error, a write past 2 GiB); it stays failed.
    bool failed() const { return failed_; }
    // Tells files apart: no two files opened in one run share it (an address may repeat).
    std::uint64_t serial() const { return serial_; }

private:
    static constexpr std::size_t capacity = 64 * 1024;
    DosFile(int fd, Access access, Kind kind);
    int get_slow();
    void put_slow(std::uint8_t byte);
    bool fill();
    bool flush();
    bool write_at(std::int64_t position, const std::uint8_t* bytes, std::size_t count);
    void start_write_back(std::int64_t written_to);
    void refresh_fast_get();
    // Written bytes reach end_ lazily: put() only moves pos_.
    void note_written() {
        if (pos_ > end_) end_ = pos_;
    }

    int fd_ = -1;
    Access access_;
    Kind kind_;
    bool failed_ = false;
    bool at_ctrl_z_ = false;
    int pushed_ = -1;
    std::int64_t base_ = 0;  // file position of buffer_[0]
    std::size_t pos_ = 0;    // read or write position within the buffer
    std::size_t end_ = 0;    // valid bytes (read) or bytes written (write)
    std::size_t fast_get_end_ = 0;  // get() takes buffer_[pos_] straight while pos_ is below
    std::size_t fast_put_end_ = 0;  // put() stores straight while pos_ is below
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint64_t serial_;
    std::int64_t write_back_from_ = 0;  // the disk writes have been started up to here
};

// DOS name -> the host path of the file it names: separators, drive and case resolved.
// For a name that does not exist yet, the existing folders are resolved and the last
// component is kept as written.
std::string host_path(std::string_view dos_name);

bool dos_delete(std::string_view dos_name);                     // false when missing
bool dos_rename(std::string_view from, std::string_view to);   // false when `to` exists
bool dos_file_exists(std::string_view dos_name);

// A rename or a new name is on disk only once its folder is: fsync of the folder that
// holds the host path `path`. False when that fails.
bool sync_folder_of(const std::string& path);

}  // namespace vk::pc
