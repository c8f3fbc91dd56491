/*
 * Each stop takes the screen last shown, so show_screen must come first.
 */
#include "export/stop_screens.h"

namespace vk::vktut {

void StopScreens::stop(std::string, std::string_view) {
    ++stops_;
    if (stops_ == wanted_) wanted_screen_ = last_;
    if (each_) each_(stops_, last_);
}

}  // namespace vk::vktut
