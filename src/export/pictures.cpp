/*
 * Makes still pictures and animated GIFs by replaying the tutorial into an object that takes
 * notes: one builds the animation as the replay runs, the other picks out screens at the stops. A
 * chosen screen is then drawn as SVG or PNG. A replay's error ends the work before its notes are
 * used for a single output, and an empty picture is treated as a failure to make it.
 */
#include "export/pictures.h"

#include "export/gif_animation.h"
#include "export/png_file.h"
#include "export/screen_pixels.h"
#include "export/stop_screens.h"
#include "export/svg_file.h"

namespace vk::vktut {

namespace {

// Every format other than SVG is drawn as PNG here, so GIF must be branched off earlier. The scale
// matters only to the PNG.
std::string picture_of(const ExportRequest& request, const TextScreen& screen, const std::string& title) {
    if (request.format == ExportFormat::svg) return svg_file(screen, title);
    return png_file(draw_screen(screen, request.scale));
}

ExportResult animation(const ExportRequest& request) {
    ExportResult result;
    GifAnimation gif(request.scale, request.pauses);
    result.error = replay_for_export(request.tutorial, request.password, request.configuration, gif);
    if (!result.error.empty()) return result;
    // Called only after a replay that went through, since it adds the end screen and closes the
    // GIF.
    result.output = gif.finish();
    if (result.output.empty()) result.error = "could not make the GIF (out of memory)";
    return result;
}

std::string plural_stops(std::uint64_t count) {
    return count == 1 ? "1 stop" : std::to_string(count) + " stops";
}

// One picture a stop, each handed over as it is made: a first replay counts the stops, so
// that the receiver knows how many there are from the first.
ExportResult every_stop(const ExportRequest& request, const std::string& title) {
    ExportResult result;
    // This pass is wanted only for its number of stops; no picture is drawn in it.
    StopScreens counted(0);
    result.error = replay_for_export(request.tutorial, request.password, request.configuration, counted);
    if (!result.error.empty()) return result;
    const std::uint64_t count = counted.stops();
    if (count == 0) {
        result.error = request.tutorial.string() + " has no stops";
        return result;
    }
    bool taken = true;
    StopScreens screens(0, [&](std::uint64_t number, const TextScreen& screen) {
        // The callback cannot stop the replay, which runs on to its end. After a failure the
        // remaining stops are passed over without drawing or handing over anything.
        if (!taken) return;
        const std::string picture = picture_of(request, screen, title + " stop " + std::to_string(number));
        if (picture.empty()) {
            result.error = "could not make the picture (out of memory)";
            taken = false;
        } else {
            taken = request.each_stop(number, count, picture);
        }
    });
    // An error of the replay itself replaces one noted in the callback. The general message below
    // is left for a receiver that answered false, as a failed drawing has already set its own.
    if (std::string error = replay_for_export(request.tutorial, request.password, request.configuration, screens);
        !error.empty()) {
        result.error = error;
    } else if (!taken && result.error.empty()) {
        result.error = "the pictures were not all written";
    }
    return result;
}

}  // namespace

ExportResult export_pictures(const ExportRequest& request) {
    // Decided first, because the animation covers the whole replay and uses neither `stop` nor
    // `each_stop`.
    if (request.format == ExportFormat::gif) return animation(request);
    const std::string title = request.tutorial.stem().string();
    if (request.each_stop) return every_stop(request, title);
    ExportResult result;
    StopScreens screens(request.stop);
    result.error = replay_for_export(request.tutorial, request.password, request.configuration, screens);
    if (!result.error.empty()) return result;
    if (request.stop > 0) {
        // A stop past the last one leaves no screen: asking for stop 5 of a tutorial with 3 is
        // answered with "there is no stop 5" and the 3 it has.
        if (!screens.wanted_screen()) {
            result.error = "there is no stop " + std::to_string(request.stop) + ": " + request.tutorial.string() +
                           " has " + plural_stops(screens.stops());
            return result;
        }
        result.output = picture_of(request, *screens.wanted_screen(), title + " stop " + std::to_string(request.stop));
    } else {
        result.output = picture_of(request, screens.end_screen(), title);
    }
    if (result.output.empty()) result.error = "could not make the picture (out of memory)";
    return result;
}

}  // namespace vk::vktut
