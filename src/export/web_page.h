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

// The page for a cast. Its parts are read from `web_dir`; when one is missing or cannot
// be read, the result is empty and `error` says which.
std::optional<std::string> web_page(const std::filesystem::path& web_dir, std::string_view title,
                                    std::string_view cast, std::string& error);

std::string base64(std::string_view bytes);

}  // namespace vk::vktut
