// The files of an edit made from the command line (vktut cut, retime, join): a tutorial
// read whole, and the result put in place as the editor puts its work file there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vk::record {

// Reads the whole tutorial at `path`: regular files only (also through a link), less than
// 2 GiB, every read error seen. False with `error` naming the file.
bool read_whole_tutorial(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// The backup's name, formed as the editor forms it: the file-name part up to its first
// full stop, then ".bak" (lesson.tut -> lesson.bak, a.b.c -> a.bak).
std::string backup_name_of(const std::string& path);

// Takes the lock a vkedit run holds on a tutorial: false, with `error`, when another
// process holds it. The lock stays until the process ends.
bool lock_tutorial(const std::string& path, std::string& error);

// Puts `bytes` at `path`: written beside it under a temporary name and synced, with the
// permission bits (and owner and group, where allowed) of the file it replaces; with
// `backup` the old file then gets the backup's name as a second name; then one rename
// and a sync of the folder. At every instant `path` holds the old file or the new one.
// On failure the old file stays as it was, nothing is left behind, and `error` says why.
bool put_tutorial(const std::string& path, const std::vector<std::uint8_t>& bytes, bool backup,
                  std::string& error);

}  // namespace vk::record
