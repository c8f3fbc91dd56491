// `vktut export`: a tutorial as the web sees it. The tutorial is replayed through the
// interpreter in the exporter's role, which waits for nothing and notes instead what the
// learner would see: the screen at every delay, a marker and the key at every stop, a
// commentary box until the learner goes on. The notes become an asciicast (v2 or v3) or
// one HTML page that plays it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/cast.h"
#include "export/cast_recorder.h"
#include "export/pauses.h"
#include "input/key_code.h"

namespace vk::vktut {

// The label of a key stop's marker: the key's name as the status line shows it.
std::string key_stop_label(KeyCode key);
// The text a key types, as a terminal takes it ("a", "\r" for Enter, "\x1B" for Esc, a
// code page 437 glyph for a character above 7Fh); empty for a key without a character.
std::string key_text(KeyCode key);

struct ReplayResult {
    std::vector<CastEvent> events;  // unless a sink took them
    std::vector<PageStop> stops;
    std::string error;  // empty when the replay went through
};

class ReplayNotes;

// Replays the tutorial at `path` as the learner sees it into `notes`, with the colours of
// the player's configuration file when one is given. A tutorial locked by a password is
// replayed only with that password. Returns what went wrong, empty when nothing did.
std::string replay_for_export(const std::filesystem::path& path, const std::optional<std::string>& password,
                              const std::optional<std::filesystem::path>& configuration, ReplayNotes& notes);

// Replays the tutorial at `path` into a cast's events, with the colours of the player's
// configuration file when one is given. A tutorial locked by a password is replayed only
// with that password. With a sink every event goes there as it is made, and every stop to
// `stop_sink` (the result holds none), so that memory stays flat however long the tutorial is.
ReplayResult replay_for_cast(const std::filesystem::path& path, const std::optional<std::string>& password,
                             const std::optional<std::filesystem::path>& configuration = std::nullopt,
                             const StopPauses& pauses = {}, const CastRecorder::Sink& sink = nullptr,
                             const CastRecorder::StopSink& stop_sink = nullptr);

// The configuration the player reads, beside vktut: vkplay.VK, else the editor's vkedit.VK.
std::optional<std::filesystem::path> player_configuration_beside(const std::filesystem::path& program);

enum class ExportFormat : std::uint8_t { cast, cast3, html, svg, png, gif };

struct ExportRequest {
    std::filesystem::path tutorial;
    ExportFormat format = ExportFormat::cast;
    std::optional<std::string> password;
    std::optional<std::int64_t> timestamp;  // the header's, from SOURCE_DATE_EPOCH
    std::filesystem::path web_dir;          // the page's parts, for html
    std::optional<std::filesystem::path> configuration;
    // The screen of an SVG or PNG: at stop N (1-based), or 0 for the end screen.
    std::uint64_t stop = 0;
    int scale = 1;  // PNG and GIF pixels a VGA pixel each way
    // When set, one picture a stop instead of one output: each is handed over as it is
    // made, numbered from 1 of `count`, so that none waits in memory for the rest. An
    // answer of false (it could not be written) is reported, and no more are made.
    std::function<bool(std::uint64_t number, std::uint64_t count, const std::string& picture)> each_stop;
    StopPauses pauses;  // the cast's, at each stop
};

struct ExportResult {
    std::string output;  // the whole file (none with each_stop, or when a sink took it)
    std::string error;   // empty on success
};

// A cast or a page goes into `sink` piece by piece (memory flat at any length), or into
// the result's output without one; pictures always into the result.
ExportResult export_tutorial(const ExportRequest& request, const ByteSink& sink = nullptr);

// The command `vktut export [--format F] [--stop N|all] [--scale N] [-o OUT] [--password P]
// [--force] [--key-pause S] [--reading-time S] TUTORIAL`, its options as given (null when
// not; the password as read from wherever it came); `program` is vktut's own path (the
// page's parts and the player's configuration lie beside it). Returns the exit code.
struct ExportOptions {
    const std::string* format = nullptr;
    const std::string* out = nullptr;
    const std::string* password = nullptr;
    const std::string* stop = nullptr;
    const std::string* scale = nullptr;
    const std::string* key_pause = nullptr;
    const std::string* reading_time = nullptr;
    bool force = false;
};
int export_command(const std::vector<std::string>& tutorials, const ExportOptions& options,
                   const std::filesystem::path& program);

}  // namespace vk::vktut
