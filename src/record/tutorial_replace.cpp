#include "record/tutorial_replace.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "pc/dos_file.h"
#include "run/tutorial_files.h"
#include "run/tutorial_open.h"

namespace vk::record {

namespace {

using pc::DosFile;

std::string because(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

bool read_whole_tutorial(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    errno = 0;
    auto in = DosFile::open(path, DosFile::Access::read, DosFile::Kind::binary);
    if (!in) {
        error = errno ? because("cannot read " + path) : "cannot read " + path + ": not a regular file";
        return false;
    }
    const std::int64_t size = in->size();
    if (size > DosFile::largest_position) {
        error = path + " is too large (2 GiB or more)";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size < 0 ? 0 : size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        std::size_t n = in->read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    // A read error ends the reading early: what was read is not the whole tutorial.
    if (got != bytes.size() || in->get() >= 0 || in->failed()) {
        error = "cannot read " + path + " to its end";
        return false;
    }
    return true;
}

std::string backup_name_of(const std::string& path) {
    const std::size_t name = file_name_start(path);
    const std::size_t dot = path.find('.', name);
    return path.substr(0, dot) + ".bak";
}

bool lock_tutorial(const std::string& path, std::string& error) {
    const int holder = lock_file(path);
    if (holder == 0) return true;
    error = path + " is being edited: " +
            (holder > 0 ? "process " + std::to_string(holder) + " holds its lock" : "another process holds its lock");
    return false;
}

bool put_tutorial(const std::string& path, const std::vector<std::uint8_t>& bytes, bool backup, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // The name is taken (for this process alone, mode 0600); the file is then made afresh
    // by the editor's own file code.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = because("cannot write in " + folder.string());
        return false;
    }
    ::close(fd);
    auto fail = [&](const std::string& why) {
        pc::dos_delete(temp);
        error = why;
        return false;
    };
    // The old file's permission bits from the first moment: a 0600 tutorial is never
    // readable by others beside itself.
    struct stat st;
    const unsigned mode = ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0666;
    auto out = DosFile::open(temp, DosFile::Access::write, DosFile::Kind::binary, mode);
    if (!out) return fail(because("cannot write " + temp));
    if (auto old = DosFile::open(path, DosFile::Access::read, DosFile::Kind::binary)) {
        out->take_permissions_of(*old);
    }
    out->write(bytes.data(), bytes.size());
    if (!out->close()) return fail(because("cannot write " + temp));
    if (backup) {
        const std::string bak = backup_name_of(path);
        if (!make_backup(path, bak)) return fail(because("cannot make the backup " + bak));
    }
    if (const char* message = replace_tutorial(temp, path)) {
        std::string text = message;
        text.replace(text.find("%s"), 2, path);
        // A rename that failed leaves the old tutorial; a failed folder sync, the new one.
        if (fs::exists(fs::symlink_status(temp))) return fail(text);
        error = text;
        return false;
    }
    return true;
}

}  // namespace vk::record
