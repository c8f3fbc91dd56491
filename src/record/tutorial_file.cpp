/*
 * Puts a tutorial's bytes on disk and finds another place for them when the wanted name fails.
 * Ordinary writes go through write_whole_file; keep_elsewhere uses that same way for names beside
 * the target and falls back to its own synced write in the temporary folder. The probe made by
 * check_writable is named in the pattern leftovers_of looks for, so one left by a killed process
 * is listed too.
 */
#include "record/tutorial_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "run/output_file.h"

namespace vk::record {

namespace {

// A write may take fewer bytes than asked, so the rest is offered again; an interrupted call is
// repeated. A count of 0 is a failure, or the loop could go on forever. On false, part of the data
// may already be in the file.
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

// Reads errno, so it has to come before any other call that could change it.
std::string failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// Syncing a file does not by itself make its name in the folder durable. A failure here is passed
// over.
void sync_folder(const std::string& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

bool write_tutorial(const std::string& path, std::span<const std::uint8_t> bytes, bool overwrite,
                    std::string& error) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return write_whole_file(path, text, overwrite, error);
}

bool check_writable(const std::string& path, bool overwrite, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
    struct stat st;
    // stat follows a link, so a link to a folder is refused as well; the lstat below sees the link
    // itself, so even a dangling one counts as an existing name.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + " is a folder";
        return false;
    }
    if (!overwrite && ::lstat(path.c_str(), &st) == 0) {
        error = path + " exists (--force overwrites it)";
        return false;
    }
    // A file made and removed again: the folder exists, takes new files, and has room.
    std::string probe = folder + "/." + target.filename().string() + ".XXXXXX";
    // mkstemp writes the chosen name into `probe`, which the unlink below needs.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        error = failure("write in", folder);
        return false;
    }
    struct statvfs room;
    // When the file system gives no figures, the folder is not taken to be full.
    const bool full = ::fstatvfs(fd, &room) == 0 && room.f_bavail == 0;
    ::close(fd);
    ::unlink(probe.c_str());
    if (full) {
        error = "cannot write in " + folder + ": " + std::strerror(ENOSPC);
        return false;
    }
    return true;
}

std::string keep_elsewhere(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    // lesson.tut splits into lesson and .tut, so the first name tried is lesson-1.tut.
    const std::string stem = target.stem().string(), extension = target.extension().string();
    // Beside it, under the first free name: a name taken meanwhile, or a write that failed
    // for a moment.
    for (int n = 1; n <= 9; ++n) {
        fs::path beside = target;
        beside.replace_filename(stem + "-" + std::to_string(n) + extension);
        std::string ignored;
        if (write_tutorial(beside.string(), bytes, false, ignored)) return beside.string();
        // The link itself is looked at, so a dangling link is a taken name and the next number is
        // tried.
        if (!fs::exists(fs::symlink_status(beside))) break;  // not taken: the folder refuses
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    std::string kept = folder + "/" + stem + "-XXXXXX" + extension;
    // The suffix length (4 for .tut) tells mkstemps where the six X's end.
    const int fd = ::mkstemps(kept.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        error = failure("write in", folder);
        return "";
    }
    bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!ok) error = failure("write", kept);
    // Closing can report a late write error; an earlier failure keeps its own message.
    if (::close(fd) != 0 && ok) {
        error = failure("write", kept);
        ok = false;
    }
    if (!ok) {
        ::unlink(kept.c_str());
        return "";
    }
    sync_folder(folder);
    return kept;
}

std::vector<std::string> leftovers_of(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = "." + target.filename().string() + ".";
    std::vector<std::string> found;
    std::error_code ec;
    // With `ec`, a folder that cannot be opened gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // For lesson.tut the prefix has 12 characters, so a match has exactly 18; the temporary
        // files of lesson.tut.old are longer and stay out.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && entry.is_regular_file(ec)) {
            found.push_back(entry.path().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace vk::record
