// A terminal that plays a cast: a tmux pane of its own in which cat copies whatever is fed
// to it onto the pane, byte for byte, as a web player's terminal takes a cast's output.
#pragma once

#include <memory>
#include <string>

#include "support/files.h"
#include "tmux_pane.h"

namespace vk::test {

class CastPane {
  public:
    // An 80 x 25 pane; throws std::runtime_error when it cannot be set up.
    CastPane();
    ~CastPane();
    CastPane(const CastPane&) = delete;
    CastPane& operator=(const CastPane&) = delete;

    void feed(const std::string& bytes);
    TmuxPane& pane() { return *pane_; }

  private:
    TempDir dir_;
    std::unique_ptr<TmuxPane> pane_;
    int fifo_ = -1;
};

}  // namespace vk::test
