/*
 * Opens a path and then asks the descriptor, not the path, what it is, so the file checked is the
 * file read. The whole-file read builds on the other two functions: it opens, then takes pieces of
 * up to 64 KiB until a count of 0 marks the end. A descriptor handed out by open_regular_file is
 * the caller's to close.
 */
#include "record/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace vk::record {

int open_regular_file(const std::string& path, std::string& error) {
    // O_NONBLOCK: the open of a FIFO would wait for a writer. It changes nothing for the
    // reads of a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot read " + path + ": not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

long read_some(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

bool read_regular_file(const std::string& path, std::string& content, std::string& error) {
    const int fd = open_regular_file(path, error);
    if (fd < 0) return false;
    // Emptied only once the open has succeeded; after a failed read it holds the pieces read so
    // far.
    content.clear();
    bool ok = true;
    try {
        struct stat st;
        // The size only saves reallocations: the loop below finds the real end.
        if (::fstat(fd, &st) == 0) content.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[1 << 16];
        for (long n; (n = read_some(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0) {
                error = "cannot read " + path + ": " + std::strerror(errno);
                ok = false;
                break;
            }
            content.append(buffer, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        error = "cannot read " + path + ": too large to hold in memory";
        ok = false;
    }
    ::close(fd);
    return ok;
}

}  // namespace vk::record
