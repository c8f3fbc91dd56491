// Text as it stands in HTML and SVG, in an element or an attribute value.
#pragma once

#include <string>
#include <string_view>

namespace vk::vktut {

inline void append_markup_text(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

}  // namespace vk::vktut
