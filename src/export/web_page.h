// One HTML file that plays a tutorial's cast in a browser, offline from file://: the web
// player, its style, the cast and our script that stops at each marker, all inline.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vk::vktut {

// The folder of the page's parts that the build puts beside vktut.
std::filesystem::path web_files_beside(const std::filesystem::path& program);

// The page with every part in but the cast and its stops, which are written between its
// pieces as they are made: before_cast, the cast, before_stops, the stops (JSON), the end.
struct PageTemplate {
    std::string before_cast;
    std::string before_stops;
    std::string end;
};

// The page's parts are read from `web_dir`; when one is missing or cannot be read, the
// result is empty and `error` says which.
std::optional<PageTemplate> web_page(const std::filesystem::path& web_dir, std::string_view title,
                                     std::string& error);

std::string base64(std::string_view bytes);

}  // namespace vk::vktut
