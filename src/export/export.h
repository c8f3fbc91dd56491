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
#include "input/key_code.h"

namespace vk::vktut {

// The label of a key stop's marker: the key's name as the status line shows it.
std::string key_stop_label(KeyCode key);
// The text a key types, as a terminal takes it ("a", "\r" for Enter, "\x1B" for Esc, a
// code page 437 glyph for a character above 7Fh); empty for a key without a character.
std::string key_text(KeyCode key);

// How long a cast stands still where the learner would stop, for a player that does not
// wait: a short pause at a key, a commentary's reading time by its length.
struct CastPauses {
    double key_seconds = 1.0;
    double reading_seconds = 2.0;  // at least, for a short commentary
    double reading_characters_a_second = 15;
};

// A stop as the page lists it: where the cast stops and where it goes on when the learner
// passes it (behind the pause), what it waits for.
struct PageStop {
    std::uint64_t tick = 0;
    std::uint64_t resume_tick = 0;
    std::string label;                // the key's name, or "commentary"
    std::optional<std::string> text;  // the key's text, when it has one
    std::string says;                 // a commentary's text, its lines joined
};

struct ReplayResult {
    std::vector<CastEvent> events;  // unless a sink took them
    std::vector<PageStop> stops;
    std::string error;  // empty when the replay went through
};

// Replays the tutorial at `path` into a cast's events, with the colours of the player's
// configuration file when one is given. A tutorial locked by a password is replayed only
// with that password. With a sink every event goes there as it is made (the result holds
// none), so that memory stays flat however long the tutorial is.
ReplayResult replay_for_cast(const std::filesystem::path& path, const std::optional<std::string>& password,
                             const std::optional<std::filesystem::path>& configuration = std::nullopt,
                             const CastPauses& pauses = {},
                             const std::function<void(const CastEvent&)>& sink = nullptr);

// The configuration the player reads, beside vktut: vkplay.VK, else the editor's vkedit.VK.
std::optional<std::filesystem::path> player_configuration_beside(const std::filesystem::path& program);

enum class ExportFormat : std::uint8_t { cast, cast3, html };

struct ExportRequest {
    std::filesystem::path tutorial;
    ExportFormat format = ExportFormat::cast;
    std::optional<std::string> password;
    std::optional<std::int64_t> timestamp;  // the header's, from SOURCE_DATE_EPOCH
    std::filesystem::path web_dir;          // the page's parts, for html
    std::optional<std::filesystem::path> configuration;
    CastPauses pauses;
};

struct ExportResult {
    std::string output;  // the whole file, when no sink took it
    std::string error;   // empty on success
};

// Exports into `sink` piece by piece (memory flat at any length), or into the result's
// output without one.
ExportResult export_tutorial(const ExportRequest& request, const ByteSink& sink = nullptr);

// The options of `vktut export` as given (null when not given).
struct ExportOptions {
    const std::string* format = nullptr;
    const std::string* out = nullptr;
    const std::string* password = nullptr;
    const std::string* key_pause = nullptr;
    const std::string* reading_time = nullptr;
    bool force = false;
};

// The command `vktut export [--format F] [-o OUT] [--password P] [--force] TUTORIAL`;
// `program` is vktut's own path (the page's parts and the player's configuration lie
// beside it). Returns the exit code.
int export_command(const std::vector<std::string>& tutorials, const ExportOptions& options,
                   const std::filesystem::path& program);

}  // namespace vk::vktut
