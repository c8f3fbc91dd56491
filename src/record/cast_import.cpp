/*
 * Converts a terminal recording into the bytes of a tutorial and writes them to a file.
 * import_command checks the idle limit, opens the recording and wraps it in a stream; import_cast
 * reads the events from it in order. Before an event is applied, the ticks up to its time go to
 * the writer; then output changes an emulated screen, and input becomes key words, written with
 * the screen as it stands. Errors in the recording come back in the result, and the tutorial is
 * not written until the whole import has succeeded.
 */
#include "record/cast_import.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <unistd.h>

#include "input/key_names.h"
#include "record/cast_reader.h"
#include "record/emulation.h"
#include "record/input_file.h"
#include "record/record_writer.h"
#include "record/tutorial_file.h"
#include "record/typed_keys.h"

namespace vk::vktut {

namespace {

constexpr int smallest = 2;  // columns and rows: the emulation holds no narrower terminal

// Meant for a size that fits has turned down. Too small is tested first, so 100 x 1 gets the
// message about the minimum; whatever is left is taken as too large.
std::string wrong_size(int columns, int rows) {
    std::string size = std::to_string(columns) + " x " + std::to_string(rows);
    if (columns < smallest || rows < smallest) {
        return "the recording's terminal is " + size + "; a tutorial's screen needs at least " +
               std::to_string(smallest) + " columns and " + std::to_string(smallest) + " rows";
    }
    return "the recording's terminal is " + size +
           "; a tutorial's screen is 80 x 25 at most (record it at that size: with vkrec, or with "
           "asciinema rec --cols 80 --rows 25)";
}

bool fits(int columns, int rows) {
    return columns >= smallest && rows >= smallest && columns <= record::columns &&
           rows <= record::rows;
}

// "COLSxROWS" of a resize event.
bool parse_size(const std::string& s, int& columns, int& rows) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    auto [a, ea] = std::from_chars(s.data(), s.data() + x, columns);
    auto [b, eb] = std::from_chars(s.data() + x + 1, s.data() + s.size(), rows);
    return ea == std::errc() && eb == std::errc() && a == s.data() + x &&
           b == s.data() + s.size() && columns > 0 && rows > 0;
}

// A file read as a stream, a buffer at a time; a read error ends it and is kept.
class FileBuffer : public std::streambuf {
  public:
    // The descriptor is borrowed; import_command opens and closes it.
    explicit FileBuffer(int fd) : fd_(fd) {}
    int failed() const { return errno_; }

  protected:
    // End of file and a read error both look like the end of the stream to the reader, so failed()
    // has to be asked once reading is over.
    int_type underflow() override {
        long n = record::read_some(fd_, buffer_, sizeof buffer_);
        if (n < 0) errno_ = errno ? errno : EIO;
        if (n <= 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        // The conversion keeps a byte FFh apart from eof; a plain signed char would turn into the
        // same -1.
        return traits_type::to_int_type(buffer_[0]);
    }

  private:
    int fd_;
    int errno_ = 0;
    char buffer_[65536];
};

}  // namespace

ImportResult import_cast(std::istream& in, double idle_limit_seconds) {
    ImportResult result;
    CastReader reader(in);
    if (!reader.error().empty()) {
        result.error = reader.error();
        return result;
    }
    const Cast& cast = reader.cast();
    if (!fits(cast.columns, cast.rows)) {
        result.error = wrong_size(cast.columns, cast.rows);
        return result;
    }
    const int idle_ticks = record::ticks_for_seconds(idle_limit_seconds);
    record::Emulation emulation(cast.rows, cast.columns, nullptr);
    record::RecordWriter writer(idle_ticks);
    record::TypedKeys keys;
    // The screen as the ticks see it, read again only where output changed it.
    record::Frame screen = emulation.frame();
    bool stale = false;
    // Reads the screen from the emulation when output or a resize came since the last call, so
    // ticks in a quiet stretch share one copy.
    auto current = [&]() -> const record::Frame& {
        if (stale) emulation.refresh(screen);
        stale = false;
        return screen;
    };
    long long ticks_done = 0;
    // Every tick that has ended by `time`; a pause longer than the idle limit is cut, so a
    // long one costs no more work than the limit.
    auto ticks_until = [&](double time) {
        auto due = static_cast<long long>(time / record::tick_seconds);
        // With a limit of 36 ticks, 100 done and 1000 due, the count jumps to 963 and 37 ticks are
        // written, one more than the limit. An event time that goes backwards gives due below
        // ticks_done, and no tick is written.
        if (due - ticks_done > idle_ticks + 1) ticks_done = due - (idle_ticks + 1);
        for (; ticks_done < due; ++ticks_done) writer.tick(current());
    };
    std::vector<record::TypedKey> typed;
    auto type = [&](std::string_view text) {
        typed.clear();
        keys.feed(text, typed);
        // One input event is one burst of typing: a lone Esc at its end is the key.
        keys.timeout(typed);
        // A typed key may stand for several words, written in turn; one with none is counted for
        // the final message and leaves nothing in the tutorial.
        for (const auto& k : typed) {
            if (k.words.empty()) ++result.unmapped_keys;
            for (std::uint16_t w : k.words) writer.key(w, current());
        }
    };
    // A marker that names a key ("<g>", "<Enter>") stands for the key typed when no input
    // event follows it: it is typed when the next event comes, as that input would have been.
    char marked = 0;
    CastEvent e;
    while (reader.next(e)) {
        ticks_until(e.time);
        // Typed before the new event is applied, so a marker "<g>" followed by output is recorded
        // with the screen from before that output. Followed by input, the marker gives way to what
        // was typed.
        if (marked != 0 && e.code != 'i') type(std::string_view(&marked, 1));
        marked = 0;
        switch (e.code) {
            case 'o':
                emulation.write(e.data);
                stale = true;
                break;
            case 'i':
                type(e.data);
                break;
            case 'm':
                marked = character_named(e.data);
                break;
            case 'r': {
                int columns = 0, rows = 0;
                // A size that cannot be parsed is passed over, but a readable one that does not
                // fit ends the import.
                if (!parse_size(e.data, columns, rows)) break;
                if (!fits(columns, rows)) {
                    result.error = wrong_size(columns, rows);
                    return result;
                }
                emulation.resize(rows, columns);
                stale = true;
                break;
            }
            default:  // the exit status
                break;
        }
    }
    if (!reader.error().empty()) {
        result.error = reader.error();
        return result;
    }
    if (marked != 0) type(std::string_view(&marked, 1));
    writer.finish(current());
    result.bytes = writer.bytes();
    result.keys = writer.keys();
    return result;
}

ImportResult import_cast(std::string_view cast_text, double idle_limit_seconds) {
    std::istringstream in{std::string(cast_text)};
    return import_cast(in, idle_limit_seconds);
}

int import_command(const std::string& cast_path, const std::string* tutorial_path,
                   const std::string* idle_limit, bool force) {
    constexpr int exit_ok = 0, exit_failed = 1, exit_usage = 2;
    double idle = 2.0;
    if (idle_limit) {
        char* end = nullptr;
        errno = 0;
        idle = std::strtod(idle_limit->c_str(), &end);
        // !(idle > 0) also turns down "nan", which compares false with any number; "inf" falls to
        // the upper bound of one day, and text after the number to *end.
        if (idle_limit->empty() || *end || errno || !(idle > 0) || idle > 86400) {
            std::cerr << "vktut: --idle-limit takes a number of seconds above 0, not "
                      << *idle_limit << "\n";
            return exit_usage;
        }
    }
    std::string error;
    const int fd = record::open_regular_file(cast_path, error);
    if (fd < 0) {
        std::cerr << "vktut: " << error << "\n";
        return exit_failed;
    }
    FileBuffer buffer(fd);
    std::istream in(&buffer);
    ImportResult r = import_cast(in, idle);
    ::close(fd);
    // Asked before r.error, because a read that broke off may have shown up there as a faulty
    // recording, or not at all.
    if (buffer.failed()) {
        std::cerr << "vktut: cannot read " << cast_path << ": " << std::strerror(buffer.failed()) << "\n";
        return exit_failed;
    }
    if (!r.error.empty()) {
        std::cerr << "vktut: " << cast_path << ": " << r.error << "\n";
        return exit_failed;
    }
    // Without a given target, "demo.cast" becomes "demo.tut" in the same directory.
    std::string target = tutorial_path
                             ? *tutorial_path
                             : std::filesystem::path(cast_path).replace_extension(".tut").string();
    if (!record::write_tutorial(target, r.bytes, force, error)) {
        std::cerr << "vktut: " << error << "\n";
        return exit_failed;
    }
    std::cerr << "vktut: wrote " << target << ": " << r.keys << " keys, " << r.bytes.size()
              << " bytes";
    if (r.unmapped_keys) std::cerr << "; " << r.unmapped_keys << " typed keys have no PC key";
    std::cerr << "\n";
    return exit_ok;
}

}  // namespace vk::vktut
