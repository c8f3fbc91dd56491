// An exported file written as it is made: into a temporary file beside the target, then
// synced and renamed over it in one step, so that the target's name holds the old file or
// the whole new one, never a part. An existing target is kept unless it may be replaced,
// and a replaced one keeps its mode.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vk::vktut {

class OutputFile {
public:
    // Nothing when the temporary file cannot be made, or the target exists and `replace`
    // is off; `error` says why.
    static std::unique_ptr<OutputFile> create(const std::filesystem::path& target, bool replace, std::string& error);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Buffered; false once a write failed.
    bool write(std::string_view bytes);
    // Flushes, syncs and renames into place; false with `error` set when any step failed
    // (the temporary file is removed then).
    bool commit(std::string& error);

private:
    OutputFile(std::filesystem::path target, std::string temp, int fd, bool replace);
    bool flush();

    std::filesystem::path target_;
    std::string temp_;
    int fd_;
    bool replace_;
    bool failed_ = false;
    int error_number_ = 0;
    std::string buffer_;
};

}  // namespace vk::vktut
