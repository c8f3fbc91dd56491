/*
 * Picks the source of the password from the two options and turns each failure into a message and
 * an exit code. A given text is passed on as it is. A file or standard input goes through the same
 * line reader, which works on an open descriptor and reports failure through a string, so printing
 * happens in one place.
 */
#include "password_option.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "record/input_file.h"

namespace vk::vktut {

namespace {

constexpr int exit_failed = 1, exit_usage = 2;
constexpr std::size_t longest = 4096;

// The first line, without its line end; false with `error` set.
bool read_line(int fd, const std::string& from, std::string& line, std::string& error) {
    line.clear();
    char c;
    // Reading one byte at a time leaves whatever follows the line unread in a pipe or standard
    // input. End of input ends the line too.
    for (long n; (n = record::read_some(fd, &c, 1)) != 0;) {
        if (n < 0) {
            error = "cannot read the password from " + from + ": " + std::strerror(errno);
            return false;
        }
        if (c == '\n') break;
        // The test comes before the append, so 4096 bytes pass and one more byte before the line
        // end is refused.
        if (line.size() == longest) {
            error = "the password in " + from + " is longer than 4096 bytes";
            return false;
        }
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool read_file_line(const std::string& path, std::string& line, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // The error text is built inside read_line, before close can change errno.
    const bool ok = read_line(fd, path, line, error);
    ::close(fd);
    return ok;
}

}  // namespace

std::optional<int> password_option(const CommandLine& line, std::optional<std::string>& password) {
    const std::optional<std::string> text = line.value("--password");
    const std::optional<std::string> file = line.value("--password-file");
    if (text && file) {
        std::cerr << "vktut: --password or --password-file, not both\n";
        return exit_usage;
    }
    // With neither option given, text is empty here, and so is the password handed back.
    if (!file && (!text || *text != "-")) {
        password = text;
        return std::nullopt;
    }
    std::string read, error;
    if (!(file ? read_file_line(*file, read, error) : read_line(STDIN_FILENO, "standard input", read, error))) {
        std::cerr << "vktut: " << error << "\n";
        return exit_failed;
    }
    password = read;
    return std::nullopt;
}

}  // namespace vk::vktut
