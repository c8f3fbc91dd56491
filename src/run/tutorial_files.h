// What keeps the author's work safe on this filesystem: the lock on the tutorial for the
// whole run, the work file of an earlier run kept rather than overwritten, the backup made
// without giving up the tutorial's name, and the work file put in the tutorial's place in
// one step. Names are host paths.
#pragma once

#include <string>

namespace vk {

// Takes the run's lock on the tutorial (an advisory lock, which the kernel drops when the
// process ends, however it ends). Returns 0 when it is ours (or when there is no regular
// file to lock: opening it fails later with the usual message); otherwise the id of the
// process that holds it, or -1 when that cannot be told.
int lock_tutorial(const std::string& tutorial);

// Before the work file takes the tutorial's name, it is locked too, so that no other run
// can take the lock on the new tutorial in between; afterwards the locks on files that no
// longer carry the name are let go.
bool lock_work_file(const std::string& work);
void drop_old_locks(const std::string& tutorial);

// A work file of an earlier run that did not finish: a non-empty one is kept under the
// first free name `WORK.1`, `WORK.2`, ... (in `kept`), anything else standing there (an
// empty file, a link) is removed; a folder is left for the creation to fail on. False when
// a work file is there and cannot be kept.
bool keep_stale_work_file(const std::string& work, std::string& kept);

// The backup: the old backup goes, and the tutorial gets the backup's name as a second
// name (a hard link; a copy where links are refused). The tutorial's own name is never
// given up. Synced to the folder. False when it cannot be made.
bool make_backup(const std::string& tutorial, const std::string& backup);

// The work file takes the tutorial's name in one rename, synced to the folder: at every
// instant the name holds a whole tutorial, the old one or the new one.
bool replace_tutorial(const std::string& work, const std::string& tutorial);

}  // namespace vk
