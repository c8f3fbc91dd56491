// The program being recorded: started in a pseudo-terminal of 80 x 25 with the emulation's
// terminal type, its output read and keys written through the terminal's master side.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::record {

class PtyProgram {
  public:
    // `modes`: the terminal settings the program starts with (the author's, in a live
    // recording); nullptr for the pseudo-terminal's own. nullptr and a message in `error`
    // when the program could not be started.
    static std::unique_ptr<PtyProgram> start(const std::vector<std::string>& command,
                                             const termios* modes, std::string& error);
    // A program still running is hung up.
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Non-blocking, close-on-exec.
    int master() const { return master_; }
    // All of `bytes`, waiting (without spinning) while the terminal's buffer is full.
    void send(std::string_view bytes);
    // Whether the program in the foreground of its terminal is waiting in a call that reads
    // or waits for input (read, poll, select and the like), from /proc; nullopt where that
    // cannot be seen. A key typed then is taken as the program is ready for it.
    std::optional<bool> reading_input() const;
    // Whether the program has exited, without waiting.
    bool exited();
    // Waits for the program's end; its wait status.
    int wait();
    // Ends the program: a hang-up to its process group and the terminal closed; what of
    // the group is still there about 2 s later is killed. Never waits longer than 4 s.
    void hang_up();
    int status() const { return status_; }

  private:
    PtyProgram(int master, pid_t pid) : master_(master), pid_(pid) {}
    void close_master();
    bool ended_within(std::chrono::milliseconds limit);

    int master_;
    pid_t pid_;
    bool exited_ = false;
    int status_ = 0;
};

}  // namespace vk::record
