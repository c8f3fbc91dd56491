// Bytes a terminal sent for typed keys, cut into one unit per key, each with the PC key
// words the terminal host's decoder gives for it (none for keys a PC has no word for:
// mouse reports, F11, F12, keys with Super or Meta, ...). The bytes go on unchanged.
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
    void finish_unit(const std::vector<host::KeyEvent>& events, std::vector<TypedKey>& out);

    host::KeyDecoder decoder_;
    std::string unit_;
};

}  // namespace vk::record
