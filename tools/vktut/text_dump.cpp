// Writing a tutorial in the text form: one line per record.
#include <cstdio>

#include "input/key_names.h"
#include "pc/us_keyboard.h"
#include "stream/format.h"
#include "stream/markers.h"
#include "stream/record_kinds.h"
#include "text_form.h"
#include "text_quote.h"

namespace vk::vktut {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::string format(const char* pattern, auto... values) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

int count_value(std::uint8_t b) {
    return b == 0 ? 256 : b;
}

std::uint16_t word_at(Bytes r, std::size_t i) {
    return static_cast<std::uint16_t>(r[i] << 8 | r[i + 1]);
}

// Row and column of the cell a screen offset falls in; the offsets run on linearly past
// the screen's end, so every 16-bit offset has one.
std::string cell_position(std::uint16_t offset) {
    return format("%d,%d", offset / row_bytes + 1, offset % row_bytes / 2 + 1);
}

// A byte offset of either kind: a cell's character byte by its position, others as @N.
std::string byte_position(std::uint16_t offset) {
    if (offset % 2 != 0) return format("@%d", offset);
    return cell_position(offset);
}

bool is_attribute(std::uint16_t offset) {
    return offset % 2 != 0;
}

const char* kind_name(std::uint8_t opcode) { return record_kind(opcode).name; }

std::string key_text(std::uint16_t word) {
    const char* shown = key_name(word);
    if (shown != nullptr) {
        std::string name(shown + 1, std::char_traits<char>::length(shown) - 2);
        if (pc::key_word_for_name(name) == word) {
            const bool plain = name.find_first_of("#\"") == std::string::npos;
            return "key " +
                   (plain ? name
                          : quote_text(Bytes(reinterpret_cast<const std::uint8_t*>(name.data()),
                                             name.size())));
        }
        return format("key %04X", word) + "  # shows " + shown;
    }
    return format("key %04X", word) + "  # has no name: shows <Space?>";
}

std::string command_text(Bytes r) {
    if (const Marker* marker = find_marker(r[1])) return std::string("marker ") + marker->text_name;
    switch (r[1]) {
        case sub::password: {
            std::vector<std::uint8_t> clear;
            for (std::size_t i = 2; i + 1 < r.size(); ++i) {
                clear.push_back(static_cast<std::uint8_t>(r[i] ^ password_mask));
            }
            return "password " + quote_text(clear);
        }
        case sub::commentary: {
            const std::size_t tail = r.size() - 4;
            return format("commentary %dx%d at %d,%d ", r[tail], r[tail + 1], r[tail + 3],
                          r[tail + 2]) +
                   quote_text(r.subspan(2, tail - 3), true);
        }
        default:
            return format("command %02X", r[1]);
    }
}

// A complete record that starts with an opcode (00 to 0F).
std::string opcode_text(Bytes r) {
    const std::uint8_t opcode = r[0];
    // Filler records of every lead byte are written as the filler opcodes are.
    const RecordKind& kind = record_kind(is_filler_start(opcode) ? 0x07 : opcode);
    const std::string plain = kind.text_word;
    if (is_filler_start(opcode)) return plain + format(" %02X %02X", opcode, r[1]);
    if (opcode == op::delay) return plain;
    if (opcode == op::cursor) return plain + format(" %d,%d", r[2] + 1, r[1] + 1);
    if (opcode == op::command) return command_text(r);
    if (opcode == op::cursor_character) return plain + " " + quote_text(r.subspan(1));
    if (opcode == op::data_block) return plain + " " + value_list(r.subspan(2));
    if (opcode == op::keystroke) return key_text(word_at(r, 1));

    const std::uint16_t offset = word_at(r, 1);
    const bool attr = is_attribute(offset);
    const std::string word = (attr && kind.attribute_word ? kind.attribute_word : kind.text_word) + std::string(" ");
    const std::string at = cell_position(offset);
    // The byte a run or rectangle repeats is its record's last.
    const std::string value = attr ? format("%02X", r.back()) : quote_text(r.last(1));
    switch (opcode) {
        case op::text_run:
            return word + at + " " + (attr ? hex_list(r.subspan(4)) : quote_text(r.subspan(4)));
        case op::horizontal_run:
        case op::vertical_run:
            return word + at + format(" %d ", count_value(r[3])) + value;
        case op::rectangle:
            return word + at + format(" %dx%d ", count_value(r[3]), count_value(r[4])) + value;
        default:  // block move
            return word + format("%d from ", word_at(r, 5)) + byte_position(word_at(r, 3)) + " to " +
                   byte_position(offset);
    }
}

std::string continuation_note(InterpreterState entered, const WalkFields& before) {
    using namespace state;
    const char* kind = kind_name(static_cast<std::uint8_t>(entered >> 4));
    auto at = [&](const char* what) { return format("continues a %s at %s", kind, what); };
    const unsigned left = before.run_count == 0 ? 65536u : before.run_count;
    switch (entered) {
        case text_offset_low:
        case hline_offset_low:
        case vline_offset_low:
        case rect_offset_low:
            return at("the low byte of its offset");
        case move_dest_low:
            return at("the low byte of its destination");
        case text_count:
        case hline_count:
        case vline_count:
            return at("its count");
        case text_data:
            return format("continues a text run at %s, %u data bytes to go",
                          cell_position(before.screen_offset).c_str(), left);
        case cursor_row:
            return at("its row");
        case hline_byte:
        case vline_byte:
        case rect_byte:
            return at("the byte to repeat");
        case rect_width:
            return at("its width");
        case rect_height:
            return at("its height");
        case move_source_high:
            return at("its source");
        case move_source_low:
            return at("the low byte of its source");
        case move_count_high:
            return at("its byte count");
        case move_count_low:
            return at("the low byte of its byte count");
        case commentary_text:
            return "continues the text of a commentary record";
        case commentary_tail:
            return "continues the tail bytes of a commentary record";
        case password_text:
            return "continues the stored bytes of a password record";
        case data_bytes:
            return format("continues a data block, %u bytes to go", left);
        case key_character:
            return at("its character");
        case skip_to_fe:
        case skip_to_ff:
            return "skipped block";
        default:
            return "";
    }
}

std::string note_for(Bytes r, const WalkFields& before, bool complete) {
    const std::uint8_t b = r[0];
    const std::string cut = complete ? "" : ", cut short by the end of the file";
    if (b < 0x10) return std::string("incomplete ") + kind_name(b);
    if (is_filler_start(b)) return "filler record" + cut;
    if ((b & 0x0F) == 0) {
        if (!complete) return std::string("read as an incomplete ") + kind_name(b >> 4);
        std::vector<std::uint8_t> same(r.begin(), r.end());
        same[0] = static_cast<std::uint8_t>(b >> 4);
        return "read as: " + opcode_text(same);
    }
    return continuation_note(b, before) + cut;
}

}  // namespace

std::string describe_record(Bytes record, const WalkFields& before, bool complete) {
    const std::uint8_t b = record[0];
    if (complete && (b < 0x10 || is_filler_start(b))) return opcode_text(record);
    return "hex " + hex_list(record) + "  # " + note_for(record, before, complete);
}

std::string dump_text(Bytes bytes) {
    const std::vector<Record> records = split_records(bytes);
    std::string out = format("# %zu bytes, %zu records\n", bytes.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& first = records[i];
        Bytes r = bytes.subspan(first.offset, first.length);
        std::string text;
        std::size_t length = first.length;
        if (r[0] == op::delay) {
            std::size_t run = 1;
            while (i + 1 < records.size() && bytes[records[i + 1].offset] == op::delay) {
                ++run;
                ++i;
            }
            length = run;
            text = run == 1 ? "delay" : format("delay %zu", run);
        } else {
            text = describe_record(r, first.before, first.complete);
        }
        Bytes shown = bytes.subspan(first.offset, length);
        std::string hex = hex_list(shown.first(std::min<std::size_t>(shown.size(), 7)), false);
        if (shown.size() > 7) hex = hex_list(shown.first(6), false) + " ..";
        out += format("%06zX: %-20s  ", first.offset, hex.c_str()) + text + "\n";
    }
    return out;
}

}  // namespace vk::vktut
