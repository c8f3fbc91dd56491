#include "cast_pane.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace vk::test {

CastPane::CastPane() {
    const std::string fifo = dir_ / "feed";
    if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    pane_ = std::make_unique<TmuxPane>(dir_.path(), 80, 25);
    // Raw, so that the terminal gets the bytes as they are (no newline translation).
    pane_->type("stty raw -echo; exec cat ./feed");
    pane_->keys("Enter");
    // The fifo opens for writing once cat has opened it for reading.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((fifo_ = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        if (errno != ENXIO || std::chrono::steady_clock::now() > end) {
            throw std::runtime_error("cat did not start in the pane:\n" + pane_->capture());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::fcntl(fifo_, F_SETFL, 0);  // blocking writes from now on
}

CastPane::~CastPane() {
    if (fifo_ >= 0) ::close(fifo_);
}

void CastPane::feed(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fifo_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("the pane's cat stopped reading");
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace vk::test
