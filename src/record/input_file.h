// Opening the files the tools read: regular files only (after links), as the editor reads
// a tutorial. A FIFO would block the open or the read, a device (a link to /dev/zero)
// would never end.
#pragma once

#include <string>

namespace vk::record {

// A descriptor open for reading, or -1 with `error` set ("cannot read PATH: ...").
int open_regular_file(const std::string& path, std::string& error);

// The whole content of a regular file; false with `error` set, also on a read error.
bool read_regular_file(const std::string& path, std::string& content, std::string& error);

// Reads up to `size` bytes, again after a signal; the count, 0 at the end, -1 on an error.
long read_some(int fd, char* buffer, std::size_t size);

}  // namespace vk::record
