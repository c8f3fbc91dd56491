// A file written safely: into a temporary file beside the target (.NAME.XXXXXX), then
// synced and renamed over it in one step, so that the target's name holds the old file or
// the whole new one, never a part. An existing target is kept unless it may be replaced.
// Every program writes its finished files this way: tutorials, casts, pages, pictures.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vk {

// What the message about a target in the way says --force does: "NAME exists (--force
// overwrites it)".
enum class ForceSays { overwrites, replaces };

class OutputFile {
public:
    // Nothing when the temporary file cannot be made, or the target exists and `replace`
    // is off; `error` says why. A replaced file's mode is kept, and its owner and group
    // where this process may set them (a name that is a link gives way to a plain file
    // with the mode of the file it pointed to); a new file gets 0666 less the umask.
    static std::unique_ptr<OutputFile> create(const std::filesystem::path& target, bool replace, std::string& error,
                                              ForceSays force_says = ForceSays::overwrites);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Buffered; false once a write failed.
    bool write(std::string_view bytes);
    // Flushes, syncs and renames into place; false with `error` set when any step failed
    // (the temporary file is removed then).
    bool commit(std::string& error);

private:
    OutputFile(std::filesystem::path target, std::string temp, int fd, bool replace, ForceSays force_says);
    bool flush();
    void discard();  // the temporary file removed

    std::filesystem::path target_;
    std::string temp_;
    int fd_;
    bool replace_;
    ForceSays force_says_;
    bool failed_ = false;
    int error_number_ = 0;
    std::string buffer_;
};

// A whole file written as OutputFile writes it; false with `error` set when it failed.
bool write_whole_file(const std::filesystem::path& target, std::string_view bytes, bool replace, std::string& error,
                      ForceSays force_says = ForceSays::overwrites);

}  // namespace vk
