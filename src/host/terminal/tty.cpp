#include "host/terminal/tty.h"

#include <fcntl.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vk::host {

namespace {

// Enter: alternate screen, then kitty's flags (they belong to the screen they were pushed
// on), the flags query and a device-attributes request whose answer ends the wait for it.
// Flags 31: disambiguate, event types, alternate keys, all keys as codes, associated text.
constexpr std::string_view enter_screen = "\x1B[?1049h";
constexpr std::string_view push_kitty = "\x1B[>31u\x1B[?u\x1B[c";
constexpr std::string_view repush_kitty = "\x1B[>31u";
constexpr std::string_view pop_kitty = "\x1B[<u";
constexpr std::string_view reset_look = "\x1B[0m\x1B[?25h";
constexpr std::string_view leave_screen = "\x1B[?1049l";

// The input and output modes the editor runs in, and how they are put back. xterm's own
// modes are saved first (XTSAVE) and restored after the defaults are set, so that xterm
// gets its settings back and a terminal without XTSAVE its defaults:
//   ?1h ESC =   application cursor and keypad keys: st sends CSI 3~ for Del (else CSI P,
//               read as F1) and CSI 2~ for Ins; alacritty sends SS3 M for keypad Enter
//   ?1036h      Alt sends Esc before the key (xterm's metaSendsEscape)
//   ?1007l      the wheel on the alternate screen is no cursor key
//   ?1000h ?1006h  mouse reports in SGR form, which the key decoder drops: the wheel moves
//               nothing in terminals that turn it into cursor keys regardless
//   >4;2m       modifyOtherKeys: Ctrl-Enter, Ctrl-BackSpace and the like as CSI 27 ; m ; c ~
//   ?7l         no automatic wrap: a cell written in the last column leaves the cursor there
constexpr std::string_view enter_modes =
    "\x1B[?1036;1007s\x1B[?1h\x1B=\x1B[?1036h\x1B[?1007l\x1B[?1000h\x1B[?1006h\x1B[>4;2m\x1B[?7l";
// GNU screen holds a lone Esc back while mouse reports are on, until the next key comes
// (then read as Alt with it): inside screen the wheel keeps its arrows instead.
constexpr std::string_view enter_modes_without_mouse =
    "\x1B[?1036;1007s\x1B[?1h\x1B=\x1B[?1036h\x1B[?1007l\x1B[>4;2m\x1B[?7l";
constexpr std::string_view leave_modes =
    "\x1B[?7h\x1B[>4m\x1B[?1006l\x1B[?1000l\x1B[?1007h\x1B[?1036l\x1B[?1l\x1B>"
    "\x1B[?1036;1007r";
// The window title, saved on the terminal's title stack while the editor has its own.
constexpr std::string_view push_title = "\x1B[22;0t";
constexpr std::string_view pop_title = "\x1B[23;0t";

// What a signal handler needs to put the terminal back: plain data, set before the
// handlers can run. Everything the handlers call is async-signal-safe (write, tcsetattr,
// signal, raise).
struct SavedTerminal {
    int fd = -1;
    termios modes{};
    volatile std::sig_atomic_t taken = 0;  // raw mode and our screen are in force
    volatile std::sig_atomic_t kitty = 0;  // flags were pushed
    volatile std::sig_atomic_t title = 0;  // the title was pushed
    volatile std::sig_atomic_t modes_set = 0;  // the input and output modes are in force
};
SavedTerminal saved;

volatile std::sig_atomic_t pending_signal = 0;
volatile std::sig_atomic_t redraw_request = 0;
volatile std::sig_atomic_t child_running = 0;

void raw_write(std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(saved.fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{saved.fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The keyboard flags and modes taken on entry, given back. Async-signal-safe.
void give_back_modes() {
    if (saved.kitty) raw_write(pop_kitty);
    saved.kitty = 0;
    if (saved.modes_set) raw_write(leave_modes);
    saved.modes_set = 0;
    raw_write(reset_look);
}

// Async-signal-safe.
void restore_terminal() {
    if (!saved.taken || saved.fd < 0) return;
    saved.taken = 0;
    give_back_modes();
    raw_write(leave_screen);
    if (saved.title) raw_write(pop_title);
    saved.title = 0;
    ::tcsetattr(saved.fd, TCSADRAIN, &saved.modes);
}

termios raw_modes() {
    termios t = saved.modes;
    t.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return t;
}

void on_end_signal(int sig) {
    if (child_running && (sig == SIGINT || sig == SIGQUIT)) return;  // the child's keys
    if (pending_signal) {
        // Asked twice: the editor is not getting round to it; end now.
        restore_terminal();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    pending_signal = sig;
}

void on_fatal_signal(int sig) {
    restore_terminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void on_resize(int) {
    redraw_request = 1;
}

// A stop (kill -TSTP, or Ctrl-Z in a child program, which shares our process group): the
// terminal goes back as it was, the program stops, and once continued it takes the
// terminal again and draws all. The signal is unblocked for the stop itself: raised while
// its handler holds it blocked, it would only come back to this handler again and again.
// While a child program runs, the terminal is the child's: it is left alone both ways.
void on_stop(int) {
    int saved_errno = errno;
    int was_taken = saved.taken;
    int was_kitty = saved.kitty;
    int had_modes = saved.modes_set;
    restore_terminal();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t before;
    sigprocmask(SIG_UNBLOCK, &stop, &before);
    std::raise(SIGTSTP);
    // Continued.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
    if (was_taken) {
        termios t = raw_modes();
        ::tcsetattr(saved.fd, TCSADRAIN, &t);
        raw_write(enter_screen);
        if (had_modes) raw_write(enter_modes);
        saved.modes_set = had_modes;
        if (was_kitty) raw_write(repush_kitty);
        saved.kitty = was_kitty;
        saved.taken = 1;
    }
    if (!child_running) redraw_request = 1;
    errno = saved_errno;
}

void install_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    auto set = [](int sig, void (*handler)(int), int flags) {
        struct sigaction sa {};
        sa.sa_handler = handler;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = flags;
        sigaction(sig, &sa, nullptr);
    };
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) set(sig, on_end_signal, 0);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        set(sig, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
    }
    set(SIGWINCH, on_resize, SA_RESTART);
    set(SIGTSTP, on_stop, SA_RESTART);
    std::atexit(restore_terminal);
}

}  // namespace

int terminating_signal() {
    return pending_signal;
}

bool take_redraw_request() {
    if (!redraw_request) return false;
    redraw_request = 0;
    return true;
}

void set_child_running(bool running) {
    child_running = running ? 1 : 0;
}

std::unique_ptr<Tty> Tty::open(std::string& error) {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::string("cannot open the terminal: ") + std::strerror(errno);
        return nullptr;
    }
    if (::tcgetattr(fd, &saved.modes) != 0) {
        error = std::string("not a terminal: ") + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    saved.fd = fd;
    install_handlers();
    return std::unique_ptr<Tty>(new Tty(fd));
}

Tty::Tty(int fd) : fd_(fd) {
    std::uint8_t bits = 0;
    linux_console_ = console_shift_state(bits);
    const char* screen_session = std::getenv("STY");
    inside_screen_ = screen_session && *screen_session;
}

Tty::~Tty() {
    give_back();
    saved.fd = -1;
    ::close(fd_);
}

void Tty::take(bool kitty_keys) {
    termios t = raw_modes();
    ::tcsetattr(fd_, TCSADRAIN, &t);
    saved.taken = 1;
    raw_write(enter_screen);
    if (!linux_console_) {
        raw_write(inside_screen_ ? enter_modes_without_mouse : enter_modes);
        saved.modes_set = 1;
    }
    if (!linux_console_ && kitty_keys) {
        raw_write(push_kitty);
        saved.kitty = 1;
    }
}

void Tty::give_back() {
    restore_terminal();
}

void Tty::lend() {
    if (!saved.taken) return;
    saved.taken = 0;
    give_back_modes();
    ::tcsetattr(fd_, TCSADRAIN, &saved.modes);
}

void Tty::pop_keyboard_flags() {
    if (saved.kitty) raw_write(pop_kitty);
    saved.kitty = 0;
}

void Tty::set_title(std::string_view title) {
    if (linux_console_) return;
    if (!saved.title) raw_write(push_title);
    saved.title = 1;
    std::string osc = "\x1B]2;";
    osc += title;
    osc += '\a';
    raw_write(osc);
}

void Tty::write_all(std::string_view bytes) {
    raw_write(bytes);
}

std::string Tty::read_available() {
    std::string in;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buf) break;
    }
    return in;
}

unsigned char Tty::erase_character() const {
    return saved.modes.c_cc[VERASE] == 0x08 ? 0x08 : 0x7F;
}

bool Tty::size(int& columns, int& rows) const {
    winsize w{};
    if (::ioctl(fd_, TIOCGWINSZ, &w) != 0 || w.ws_col == 0) return false;
    columns = w.ws_col;
    rows = w.ws_row;
    return true;
}

bool Tty::console_shift_state(std::uint8_t& kg_bits) const {
    char c = TIOCL_GETSHIFTSTATE;  // subcode 6; fails on a pty
    if (::ioctl(fd_, TIOCLINUX, &c) != 0) return false;
    kg_bits = static_cast<std::uint8_t>(c);
    return true;
}

}  // namespace vk::host
