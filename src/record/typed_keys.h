// Bytes a terminal sent for typed keys, cut into one unit per key, each with the PC key
// word the terminal host's decoder gives for it, as the BIOS's standard keyboard service
// hands it out (or a named word beyond it: Ctrl-Up, Ctrl-Down). Keys a PC has no such word
// for get none: mouse reports, F11, F12, Alt with a cursor key, characters outside code
// page 437, ... The bytes go on unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace vk::record {

struct TypedKey {
    std::string bytes;
    std::vector<std::uint16_t> words;
};

class TypedKeys {
  public:
    explicit TypedKeys(host::KeyDialect dialect = host::KeyDialect::standard) : decoder_(dialect) {}
    void feed(std::string_view bytes, std::vector<TypedKey>& out);
    // No more bytes came for a while: a lone Esc is the Esc key.
    void timeout(std::vector<TypedKey>& out);
    bool pending() const { return !unit_.empty(); }

  private:
    void finish_unit(const std::vector<host::KeyEvent>& events, std::vector<TypedKey>& out,
                     bool more_may_follow);

    host::KeyDecoder decoder_;
    std::string unit_;
    int report_left_ = 0;  // bytes of a mouse report in the old form (CSI M and three bytes)
};

}  // namespace vk::record
