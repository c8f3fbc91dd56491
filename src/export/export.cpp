#include "export/export.h"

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
#include "stream/copy_loop.h"
#include "stream/format.h"
#include "stream/role.h"
#include "export/web_page.h"
#include "export/pictures.h"
#include "export/replay_notes.h"

namespace vk::vktut {

namespace {

namespace fs = std::filesystem;

// The exporter's role: nothing waits; what the learner would see is noted instead.
class ExportRole : public Role {
public:
    explicit ExportRole(ReplayNotes& notes) : notes_(notes) {}

    // The screen stands still for a tick: what it shows now is shown for that tick.
    void delay() override {
        notes_.show_screen(pc::machine());
        notes_.pass_ticks(1);
    }

    // In single-key mode the learner stops here until the key; automatic keys only type.
    void key_stop(KeyCode key) override {
        notes_.show_screen(pc::machine());
        if (editor.single_key_mode()) notes_.stop(key_stop_label(key), {});
        std::string text = key_text(key);
        if (!text.empty()) notes_.input(std::move(text));
    }

    // Automatic keys play after the delays recorded before them; where the learner presses
    // the key, the learner's own pause takes the place of the recorded one.
    bool plays_delays_before_key() override { return !editor.single_key_mode(); }

    // The box stands over the screen until the learner goes on; then the screen is back.
    void commentary(Commentary box) override {
        draw_commentary_box(box);
        notes_.show_screen(pc::machine());
        notes_.stop("commentary", reinterpret_cast<const char*>(box.text));
        remove_commentary_box();
    }

private:
    ReplayNotes& notes_;
};

// Puts the editor's globals back as a run begins and ends, whatever way it ends.
struct FreshRun {
    FreshRun() { reset_replay_globals(); }
    ~FreshRun() { reset_replay_globals(); }
};

}  // namespace

std::string key_stop_label(KeyCode key) {
    const char* name = key_name(key);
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
    FreshRun run;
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
        // The password record goes through the interpreter too, which passes over it.
        editor.tutorial_in->seek(0);
        editor.work_out = open_discarding_work_file();
        set_role(role);
        copy_loop();
        // A read error is no end of the tutorial.
        if (editor.tutorial_in->failed()) return "could not read " + path.string();
        notes.show_screen(machine);  // the screen as the tutorial leaves it
    } catch (const pc::ProgramExit&) {
        return "the replay of " + path.string() + " ended early";
    }
    return {};
}

ReplayResult replay_for_cast(const fs::path& path, const std::optional<std::string>& password,
                             const std::optional<fs::path>& configuration) {
    CastRecorder cast;
    ReplayResult result;
    result.error = replay_for_export(path, password, configuration, cast);
    if (result.error.empty()) result.events = cast.events();
    return result;
}

ExportResult export_tutorial(const ExportRequest& request) {
    switch (request.format) {
        case ExportFormat::svg:
        case ExportFormat::png:
        case ExportFormat::gif: return export_pictures(request);
        default: break;
    }
    ExportResult result;
    ReplayResult replay = replay_for_cast(request.tutorial, request.password, request.configuration);
    if (!replay.error.empty()) {
        result.error = replay.error;
        return result;
    }
    const CastHeader header{request.tutorial.stem().string(), request.timestamp};
    const CastFormat format = request.format == ExportFormat::cast3 ? CastFormat::v3 : CastFormat::v2;
    std::string cast = write_cast(format, header, replay.events);
    if (request.format != ExportFormat::html) {
        result.output = std::move(cast);
        return result;
    }
    std::string error;
    auto page = web_page(request.web_dir, header.title, cast, error);
    if (!page) {
        result.error = error;
        return result;
    }
    result.output = std::move(*page);
    return result;
}

}  // namespace vk::vktut
