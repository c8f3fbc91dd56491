// Real terminals on a private X display: Xvfb, programs running in the background until
// the test ends, and xdotool's key events.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vk::test {

// Polls until `pred` holds; false after the timeout.
bool eventually(const std::function<bool()>& pred,
                std::chrono::milliseconds timeout = std::chrono::seconds(15));

// A program running in the background until the object goes (SIGTERM, then waited for).
class Background {
  public:
    // `env` is added to the environment; standard output and error go to /dev/null.
    // `display_fd`: the write end of a pipe handed to the program as descriptor 3.
    Background(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int display_fd = -1);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    bool running() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

// Xvfb on a display number it picks itself (-displayfd), so that tests run side by side.
class XDisplay {
  public:
    XDisplay();
    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N"
    // xdotool with these arguments on this display.
    void xdotool(const std::vector<std::string>& args) const;
    // Any other X client (setxkbmap) on this display.
    void run(const std::vector<std::string>& argv) const;

  private:
    std::unique_ptr<Background> server_;
    std::string name_;
};

// Why a test on real terminals cannot run here, or empty when it can.
std::string missing_programs(const std::vector<std::string>& names);

}  // namespace vk::test
