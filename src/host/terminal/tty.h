// The controlling terminal: raw mode, the alternate screen, kitty keyboard flags, and
// putting all of it back on every way out, signals and crashes included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vk::host {

class Tty {
  public:
    // Opens /dev/tty (close-on-exec, so child programs do not inherit it); nullptr and a
    // message when there is none.
    static std::unique_ptr<Tty> open(std::string& error);
    ~Tty();
    Tty(const Tty&) = delete;
    Tty& operator=(const Tty&) = delete;

    int fd() const { return fd_; }
    bool linux_console() const { return linux_console_; }
    // The byte the terminal's BackSpace sends, as the terminal's modes say (VERASE).
    unsigned char erase_character() const;

    // Raw mode, the alternate screen, and (outside the Linux console) the key modes and,
    // unless `kitty_keys` is off, kitty's keyboard flags pushed and queried; the answers
    // come back as input.
    void take(bool kitty_keys = true);
    // Back as it was: flags popped, attributes reset, cursor shown, alternate screen left,
    // the saved terminal modes. Safe to call more than once.
    void give_back();
    // For a child program: the saved modes, flags popped, cursor shown, but the alternate
    // screen kept, so that the editor's last screen stays in view.
    void lend();

    // Kitty's flags popped ahead of give_back() or lend(), so that what the terminal still
    // sends can be read and dropped before the terminal goes to another program.
    void pop_keyboard_flags();
    // The window title while the editor runs; the old one comes back with give_back().
    void set_title(std::string_view title);

    void write_all(std::string_view bytes);
    // What the terminal has sent, without waiting; empty when nothing.
    std::string read_available();
    bool size(int& columns, int& rows) const;
    // The kernel's shift state on the Linux console (TIOCLINUX subcode 6), as KG_ bits.
    bool console_shift_state(std::uint8_t& kg_bits) const;

  private:
    explicit Tty(int fd);
    int fd_;
    bool linux_console_ = false;
    bool inside_screen_ = false;  // GNU screen, which holds a lone Esc back under mouse reports
};

// Signals that end the program; 0 while none came. Checked by the host at service points.
int terminating_signal();
// The terminal was resized (SIGWINCH) or given back after a stop (SIGCONT) since the last
// call: the host should look at its size and draw all.
bool take_redraw_request();
// While a child program has the terminal, Ctrl-C and Ctrl-\ belong to it.
void set_child_running(bool running);

}  // namespace vk::host
