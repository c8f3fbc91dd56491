#include "export/stop_screens.h"

namespace vk::vktut {

void StopScreens::stop(std::string, std::string_view) {
    ++stops_;
    if (keep_every_ || stops_ == wanted_) kept_.push_back(last_);
}

}  // namespace vk::vktut
