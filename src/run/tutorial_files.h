// What keeps the author's work safe on this filesystem: the lock on the tutorial for the
// whole run, the work file of an earlier run kept rather than overwritten, the backup made
// without giving up the tutorial's name, and the work file put in the tutorial's place in
// one step. Names are host paths.
#pragma once

#include <string>

namespace vk {

// Takes the run's lock on a file (an advisory lock, which the kernel drops when the
// process ends, however it ends): on the tutorial for the whole run, and on each work file
// from its creation, so that a work file in use is never taken for a stale one and the
// new tutorial is locked the moment it gets its name. Returns 0 when the lock is ours (or
// when there is no regular file to lock); otherwise the id of the process that holds it,
// or -1 when that cannot be told.
int lock_file(const std::string& path);
// Once the work file has the tutorial's name, the locks on files that no longer carry it
// are let go.
void drop_old_locks(const std::string& tutorial);

// A work file of an earlier run that did not finish: a non-empty one is kept under the
// first free name `WORK.1`, `WORK.2`, ... (in `kept`), anything else standing there (an
// empty file, a link) is removed; a folder is left for the creation to fail on. False when
// a work file is there and cannot be kept.
bool keep_stale_work_file(const std::string& work, std::string& kept);

// The backup: the tutorial gets a second name beside the backup, BACKUP.XXXXXX (a hard
// link; a copy where links are refused), which then takes the backup's name in one rename.
// The tutorial's own name is never given up, and the old backup stays until the new one
// is whole. Synced to the folder. False when it cannot be made (the old backup is kept).
bool make_backup(const std::string& tutorial, const std::string& backup);

// The work file takes the tutorial's name in one rename, synced to the folder: at every
// instant the name holds a whole tutorial, the old one or the new one. nullptr when done;
// otherwise the message for the error box, with a %s for the tutorial's name (a rename
// that failed leaves the old tutorial; a sync that failed, the new one not yet sure on disk).
const char* replace_tutorial(const std::string& work, const std::string& tutorial);

}  // namespace vk
