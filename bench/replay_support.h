// Shared by the replay benchmarks: a generated tutorial of mixed records, as a recorded
// session has them, and the in-process fast-forward replay of a file.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "input/timing.h"
#include "pc/dos_file.h"
#include "commands/edit_run.h"
#include "commands/editor_role.h"
#include "stream/editor_state.h"
#include "screen/video.h"

namespace vk::bench {

using Clock = std::chrono::steady_clock;

// A recorded session, roughly: a learner types, the program echoes and redraws lines,
// pauses a little, now and then fills or moves a part of the screen.
class TutorialWriter {
  public:
    explicit TutorialWriter(const std::string& path)
        : out_(std::fopen(path.c_str(), "wb")), rng_(1) {}
    ~TutorialWriter() {
        flush();
        std::fclose(out_);
    }

    void write(std::size_t size) {
        while (written_ < size) one_stretch();
        flush();
        std::fflush(out_);
        if (::ftruncate(::fileno(out_), static_cast<off_t>(size)) != 0) std::perror("ftruncate");
    }

  private:
    void byte(int b) {
        buffer_.push_back(static_cast<std::uint8_t>(b));
        ++written_;
        if (buffer_.size() >= (1u << 20)) flush();
    }
    void flush() {
        if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
        buffer_.clear();
    }
    int roll(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    void offset(int o) {
        byte(o >> 8);
        byte(o & 0xFF);
    }
    int cell(int row, int column) { return (row - 1) * 160 + (column - 1) * 2; }

    void one_stretch() {
        switch (roll(20)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                typed_word();
                break;
            case 6:
            case 7:
            case 8:
            case 9:
                text_line();
                break;
            case 10:
                attribute_line();
                break;
            case 11:
                for (int i = roll(12) + 1; i > 0; --i) byte(0x00);
                break;  // a pause
            case 12:
                byte(0x03);
                offset(cell(roll(25) + 1, 1));
                byte(80);
                byte(0xC4);
                break;
            case 13:
                byte(0x04);
                offset(cell(2, roll(80) + 1));
                byte(roll(23) + 1);
                byte(0xB3);
                break;
            case 14:
                byte(0x05);
                offset(cell(roll(10) + 5, roll(30) + 10));
                byte(roll(40) + 1);
                byte(roll(8) + 1);
                byte(0x20);
                break;
            case 15:
                byte(0x06);
                offset(0);
                offset(160);
                offset(3840);
                break;  // scroll up a row
            case 16: {
                int n = roll(200) + 1;
                byte(0x0C);
                byte(n & 0xFF);
                for (int i = 0; i < n; ++i) byte(roll(256));
                break;
            }
            case 17:
                byte(0x07);
                byte(roll(256));
                break;
            case 18:
                byte(0x02);
                byte(roll(80));
                byte(roll(25));
                break;
            default:
                byte(0x0F);
                byte(0x1C);
                byte(0x0D);
                break;  // Enter
        }
    }
    void typed_word() {
        byte(0x02);
        byte(roll(60));
        byte(24);
        for (int i = roll(8) + 2; i > 0; --i) {
            int c = 'a' + roll(26);
            byte(0x0F);
            byte(0x10 + roll(40));
            byte(c);
            for (int d = roll(3); d > 0; --d) byte(0x00);
            byte(0x0A);
            byte(c);
        }
    }
    void text_line() {
        int n = roll(80) + 1;
        byte(0x01);
        offset(cell(roll(25) + 1, 1));
        byte(n);
        for (int i = 0; i < n; ++i) byte(0x20 + roll(95));
    }
    void attribute_line() {
        byte(0x01);
        offset(cell(roll(25) + 1, 1) + 1);
        byte(80);
        for (int i = 0; i < 80; ++i) byte(0x1F);
    }

    std::FILE* out_;
    std::mt19937 rng_;
    std::vector<std::uint8_t> buffer_;
    std::size_t written_ = 0;
};

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The replay: the copy loop in fast-forward from the first byte to the last, as after
// "Save changes", into a work file that is synced when it is closed.
inline double replay(const std::string& from, const std::string& to) {
    vk::reset_editor_globals();
    vk::select_screen_for_mode(3);
    vk::detect_multitasker();
    vk::config.hotkey_mask = 0x0C;
    Clock::time_point start = Clock::now();
    vk::editor.tutorial_in =
        vk::pc::DosFile::open(from, vk::pc::DosFile::Access::read, vk::pc::DosFile::Kind::binary);
    vk::editor.work_out =
        vk::pc::DosFile::open(to, vk::pc::DosFile::Access::write, vk::pc::DosFile::Kind::binary);
    vk::editor.fast_forward = 1;
    vk::editor.skip_target = 32767;
    // key_count is 16 bits: on a file this long it meets 32767, and plain fast-forward would
    // stop there and wait at the next keystroke.
    vk::editor.fast_forward_to_end = 1;
    vk::copy_loop();
    vk::editor.tutorial_in.reset();
    bool closed = vk::editor.work_out->close();
    vk::editor.work_out.reset();
    double t = seconds_since(start);
    if (!closed) std::fprintf(stderr, "replay: the work file did not close\n");
    return t;
}

}  // namespace vk::bench
