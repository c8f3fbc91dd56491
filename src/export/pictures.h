// `vktut export` as pictures: the screen at a stop or at the end as SVG or PNG, every stop
// one picture, or the whole tutorial as an animated GIF.
#pragma once

#include "export/export.h"

namespace vk::vktut {

ExportResult export_pictures(const ExportRequest& request);

}  // namespace vk::vktut
