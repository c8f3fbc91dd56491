#include "export/export.h"

#include <algorithm>
#include <cstdio>

#include "export/cast_recorder.h"
#include "config/configuration.h"
#include "input/key_names.h"
#include "pc/cp437.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "pc/program_exit.h"
#include "stream/editor_state.h"
#include "run/tutorial_open.h"
#include "screen/console.h"
#include "screen/video.h"
#include "stream/command_records.h"
#include "stream/format.h"
#include "stream/learner_rules.h"
#include "stream/replay_moves.h"
#include "stream/waits.h"
#include "stream/role.h"
#include "export/web_page.h"
#include "export/pictures.h"
#include "export/replay_notes.h"

namespace vk::vktut {

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t page_lead_milliseconds = 1;

// The exporter's role: nothing waits; what the learner would see is noted instead.
class ExportRole : public LearnerRole {
public:
    explicit ExportRole(ReplayNotes& notes) : notes_(notes) {}

private:
    // The screen stands still for a tick: what it shows now is shown for that tick.
    void delay_tick() override {
        notes_.show_screen(pc::machine());
        notes_.pass_ticks(1);
    }

    // The learner stops here until the key, its name at the end of row 25 as the player
    // shows it.
    void learner_key(KeyCode key) override {
        save_status_cells();
        show_learner_key_name(key);
        notes_.show_screen(pc::machine());
        restore_status_cells();
        notes_.stop(key_stop_label(key), {});
        type(key);
    }

    // An automatic key only types.
    void automatic_key(KeyCode key, std::uint32_t pace_ticks) override {
        notes_.show_screen(pc::machine());
        notes_.pass_ticks(pace_ticks);
        type(key);
    }

    void type(KeyCode key) {
        if (std::string text = key_text(key); !text.empty()) notes_.input(std::move(text));
    }

    // The box stands over the screen until the learner goes on; then the screen is back.
    void learner_commentary(Commentary box) override {
        draw_commentary_box(box);
        notes_.show_screen(pc::machine());
        notes_.stop("commentary", reinterpret_cast<const char*>(box.text));
        remove_commentary_box();
    }

    ReplayNotes& notes_;
};

// A stop in the page's list [{"t": seconds, "r": seconds on, "l": label, "k": key text,
// "s": commentary}, ...], with the page's lead in the times.
std::string stop_json(const PageStop& s, std::int64_t lead) {
    std::string out = "{\"t\":" + cast_seconds((tick_milliseconds(s.tick) + lead) * 1000);
    out += ",\"r\":" + cast_seconds((tick_milliseconds(s.resume_tick) + lead) * 1000);
    out += ",\"l\":" + json_string(s.label);
    if (s.text) out += ",\"k\":" + json_string(*s.text);
    if (!s.says.empty()) out += ",\"s\":" + json_string(s.says);
    return out + '}';
}

// The page's stops, kept in a temporary file while the cast goes into the page and copied
// in after it, so that memory stays flat however many stops there are.
class StopSpool {
public:
    StopSpool() : file_(std::tmpfile()), ok_(file_ && std::fputc('[', file_) != EOF) {}
    ~StopSpool() {
        if (file_) std::fclose(file_);
    }
    StopSpool(const StopSpool&) = delete;
    StopSpool& operator=(const StopSpool&) = delete;

    void put(const PageStop& stop, std::int64_t lead) {
        const std::string text = (first_ ? "" : ",\n") + stop_json(stop, lead);
        first_ = false;
        ok_ = ok_ && std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    }
    // False once the temporary file failed.
    bool kept() const { return ok_; }
    // The list, closed, into the sink; false when it could not be kept or handed on.
    bool copy_to(const ByteSink& sink) {
        ok_ = ok_ && std::fputc(']', file_) != EOF && std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0;
        char buffer[65536];
        while (ok_) {
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_);
            if (n == 0) break;
            ok_ = sink(std::string_view(buffer, n));
        }
        return ok_ && !std::ferror(file_);
    }

private:
    std::FILE* file_;
    bool ok_;
    bool first_ = true;
};

}  // namespace

std::string key_stop_label(KeyCode key) {
    const char* name = learner_key_name(key);
    return name ? name : "<Space?>";
}

std::string key_text(KeyCode key) {
    const std::uint8_t c = key_char(key);
    std::string text;
    if (c == 0) return text;
    if (c < 0x20 || c == 0x7F) {
        text += static_cast<char>(c);  // a control character types itself
    } else {
        pc::append_utf8(text, pc::cp437_to_unicode(c));
    }
    return text;
}

std::optional<fs::path> player_configuration_beside(const fs::path& program) {
    for (const char* name : {"vkplay.VK", "vkedit.VK"}) {
        fs::path candidate = program.parent_path() / name;
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::string replay_for_export(const fs::path& path, const std::optional<std::string>& password,
                              const std::optional<fs::path>& configuration, ReplayNotes& notes) {
    std::string error;
    pc::Pc machine;
    FreshReplay fresh;
    ExportRole role(notes);
    try {
        select_screen_for_mode(machine.options().video_mode);
        if (configuration) {
            config.config_path = configuration->string();
            try {
                read_configuration_file();
            } catch (const pc::ProgramExit&) {
                return "the configuration file " + configuration->string() + " has a fault (vkplay names it)";
            }
            // The reader names the hotkey on the console: a learner on the web has none.
            clear_screen();
        }
        editor.tutorial_in = pc::DosFile::open(path.string(), pc::DosFile::Access::read, pc::DosFile::Kind::binary);
        if (!editor.tutorial_in) return "cannot read " + path.string();
        if (too_large_to_play()) {
            // Positions in a tutorial are signed 32 bits, as the player's are.
            return path.string() + " is too large (2 GiB or more); it cannot be exported";
        }
        bool opens = opens_with_password(password, path.string(), error);
        if (editor.tutorial_in->failed()) return "could not read " + path.string();
        if (!opens) return error;
        if (!replay_whole_tutorial(role)) return "could not read " + path.string();
        notes.show_screen(machine);  // the screen as the tutorial leaves it
    } catch (const pc::ProgramExit&) {
        return "the replay of " + path.string() + " ended early";
    }
    return {};
}

ReplayResult replay_for_cast(const fs::path& path, const std::optional<std::string>& password,
                             const std::optional<fs::path>& configuration, const StopPauses& pauses,
                             const CastRecorder::Sink& sink, const CastRecorder::StopSink& stop_sink) {
    CastRecorder cast(sink, host::ColourDepth::ansi16, pauses, stop_sink);
    ReplayResult result;
    result.error = replay_for_export(path, password, configuration, cast);
    if (!result.error.empty()) return result;
    cast.give_terminal_back();
    result.events = cast.events();
    result.stops = cast.stops();
    return result;
}

ExportResult export_tutorial(const ExportRequest& request, const ByteSink& given_sink) {
    switch (request.format) {
        case ExportFormat::svg:
        case ExportFormat::png:
        case ExportFormat::gif: return export_pictures(request);
        default: break;
    }
    ExportResult result;
    ByteSink sink = given_sink;
    if (!sink) {
        sink = [&result](std::string_view bytes) {
            result.output += bytes;
            return true;
        };
    }
    const CastHeader header{request.tutorial.stem().string(), request.timestamp};
    const bool page = request.format == ExportFormat::html;
    std::optional<PageTemplate> parts;
    if (page) {
        parts = web_page(request.web_dir, header.title, result.error);
        if (!parts) return result;
    }
    bool written = !page || sink(parts->before_cast);
    // The page's player shows every event up to and including the time it seeks to, so
    // that nothing may stand at 0 there (a stop at 0 could not be played from its start).
    const std::int64_t lead = page ? page_lead_milliseconds : 0;
    const CastFormat format = request.format == ExportFormat::cast3 ? CastFormat::v3 : CastFormat::v2;
    CastWriter writer(format, header, sink, lead);
    std::optional<StopSpool> stops;
    CastRecorder::StopSink stop_sink;
    if (page) {
        stops.emplace();
        stop_sink = [&stops, lead](const PageStop& s) { stops->put(s, lead); };
    }
    // The page stops the player by the clock, so each stop needs a moment of its own
    // before the output after it: at least a tick.
    StopPauses pauses = request.pauses;
    if (page) {
        pauses.key_ticks = std::max<std::uint64_t>(pauses.key_ticks, 1);
        pauses.least_commentary_ticks = std::max<std::uint64_t>(pauses.least_commentary_ticks, 1);
    }
    ReplayResult replay = replay_for_cast(request.tutorial, request.password, request.configuration, pauses,
                                          [&writer, page](const CastEvent& e) {
                                              // The page pauses at its stops itself.
                                              if (!page || e.code != 'm') writer.put(e);
                                          },
                                          stop_sink);
    if (!replay.error.empty()) {
        result.error = replay.error;
        return result;
    }
    written = written && writer.ok();
    if (page && !stops->kept()) {
        result.error = "the page's stops could not be kept in a temporary file";
        return result;
    }
    if (page) {
        written = written && sink(parts->before_stops) && stops->copy_to(sink) && sink(parts->end);
    }
    if (!written) result.error = "the output could not be written";
    return result;
}

}  // namespace vk::vktut
