#include "export/pictures.h"

#include <algorithm>

#include "export/gif_animation.h"
#include "export/png_file.h"
#include "export/screen_pixels.h"
#include "export/stop_screens.h"
#include "export/svg_file.h"

namespace vk::vktut {

namespace {

std::string picture_of(const ExportRequest& request, const TextScreen& screen, const std::string& title) {
    if (request.format == ExportFormat::svg) return svg_file(screen, title);
    return png_file(draw_screen(screen, request.scale));
}

ExportResult animation(const ExportRequest& request) {
    ExportResult result;
    GifAnimation gif(request.scale);
    result.error = replay_for_export(request.tutorial, request.password, request.configuration, gif);
    if (!result.error.empty()) return result;
    result.output = gif.finish();
    if (result.output.empty()) result.error = "could not make the GIF (out of memory)";
    return result;
}

std::string plural_stops(std::uint64_t count) {
    return count == 1 ? "1 stop" : std::to_string(count) + " stops";
}

}  // namespace

ExportResult export_pictures(const ExportRequest& request) {
    if (request.format == ExportFormat::gif) return animation(request);
    ExportResult result;
    StopScreens screens(request.every_stop, request.stop);
    result.error = replay_for_export(request.tutorial, request.password, request.configuration, screens);
    if (!result.error.empty()) return result;
    const std::string title = request.tutorial.stem().string();
    if (request.every_stop) {
        if (screens.kept().empty()) {
            result.error = request.tutorial.string() + " has no stops";
            return result;
        }
        for (std::size_t i = 0; i < screens.kept().size(); ++i) {
            result.pictures.push_back(
                picture_of(request, screens.kept()[i], title + " stop " + std::to_string(i + 1)));
        }
    } else if (request.stop > 0) {
        if (screens.kept().empty()) {
            result.error = "there is no stop " + std::to_string(request.stop) + ": " + request.tutorial.string() +
                           " has " + plural_stops(screens.stops());
            return result;
        }
        result.output = picture_of(request, screens.kept().front(), title + " stop " + std::to_string(request.stop));
    } else {
        result.output = picture_of(request, screens.end_screen(), title);
    }
    const bool failed = result.pictures.empty() ? result.output.empty()
                                                : std::ranges::any_of(result.pictures, &std::string::empty);
    if (failed) result.error = "could not make the picture (out of memory)";
    return result;
}

}  // namespace vk::vktut
