// A tmux server of its own with one pane, for running programs in a real terminal.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vk::test {

std::string find_program(const std::string& name);  // on PATH; empty when missing

class TmuxPane {
  public:
    // A shell (prompt "$ ") in a pane of this size, started in `dir`.
    TmuxPane(const std::string& dir, int columns, int rows,
             const std::vector<std::string>& env = {});
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    void type(const std::string& text);       // literally
    void keys(const std::string& key_names);  // tmux key names: "Enter", "F12", "C-c"
    void send(const std::vector<std::string>& args);  // send-keys with these arguments
    void paste(const std::string& text);              // as a paste: one write to the pane
    void resize(int columns, int rows);
    // Every bell rung in the pane adds a line to this file (tmux may fold bells that come
    // close together into one).
    void note_bells_in(const std::string& file);
    // What the program writes to the pane from now on goes into this file as it is.
    void log_output_to(const std::string& file);
    // The visible lines, trailing blanks and trailing empty lines dropped.
    std::string capture() const;
    // The visible lines with the SGR sequences that give each cell its colours.
    std::string capture_with_colours() const;
    std::string cursor() const;  // "COLUMN,ROW", 1-based
    std::string title() const;   // what the program in the pane set as its title
    int shell_pid() const;
    int program_pid() const;  // the program the shell runs (its first child), 0 when none
    // Polls the pane until `pred` holds; false after the timeout.
    bool wait_for(const std::function<bool(const std::string&)>& pred,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool wait_for_text(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  private:
    std::string tmux(const std::vector<std::string>& args) const;
    std::string socket_;
};

}  // namespace vk::test
