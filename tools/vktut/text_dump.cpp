// Writing a tutorial in the text form: one line per record.
#include <algorithm>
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
        case sub::password:
            // The stored bytes, never the clear text, so that a dump can be shared.
            return r.size() == 3 ? "password-masked" : "password-masked " + hex_list(r.subspan(2, r.size() - 3));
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

namespace {

// Every record but a skipped block, a password or a commentary has at most 65540 bytes;
// those three are shown in their own form up to this length, and beyond it as hex.
constexpr std::size_t longest_shown = 65536 + 16;
constexpr std::size_t hand_on_at = 1 << 16;  // bytes of text kept before they go out

// "OFFSET: BYTES  ", the record's first bytes (six and ".." when there are more than seven).
std::string columns(std::uint64_t offset, Bytes first, std::uint64_t length) {
    const auto shown = static_cast<std::size_t>(std::min<std::uint64_t>({first.size(), length, 7}));
    std::string hex = hex_list(first.first(shown), false);
    if (length > 7) hex = hex_list(first.first(std::min<std::size_t>(first.size(), 6)), false) + " ..";
    return format("%06llX: %-20s  ", static_cast<unsigned long long>(offset), hex.c_str());
}

std::string long_note(std::uint8_t start, const WalkFields& before, std::uint64_t length, bool complete) {
    std::string kind;
    if (start < 0x10) {
        kind = kind_name(start);
    } else if ((start & 0x0F) == 0) {
        kind = std::string("read as a ") + kind_name(static_cast<std::uint8_t>(start >> 4));
    } else {
        kind = continuation_note(start, before);
    }
    return kind + format(", %llu bytes", static_cast<unsigned long long>(length)) +
           (complete ? "" : ", cut short by the end of the file");
}

}  // namespace

void StreamDump::feed(Bytes piece) {
    std::size_t start = 0;  // where the record being read begins in this piece
    for (std::size_t i = 0; i < piece.size();) {
        if (fields_.state == state::record_start) {
            if (piece[i] == op::delay) {
                // A run of delays at once (a sparse file is nothing else); a delay leaves
                // the fields as they were, so one walked stands for all.
                std::size_t n = 1;
                while (i + n < piece.size() && piece[i + n] == op::delay) ++n;
                walk_byte(fields_, op::delay);
                if (delays_ == 0) delay_offset_ = offset_ + i;
                delays_ += n;
                records_ += n;
                i += n;
                continue;
            }
            flush_delays();
            ++records_;
            record_offset_ = offset_ + i;
            record_before_ = fields_;
            record_start_ = piece[i];
            start = i;
        }
        walk_byte(fields_, piece[i++]);
        if (fields_.state == state::record_start) end_record(piece.subspan(start, i - start), true);
    }
    if (fields_.state != state::record_start) carry(piece.subspan(start));
    offset_ += piece.size();
    if (text_.size() >= hand_on_at) {
        out_(text_);
        text_.clear();
    }
}

void StreamDump::end_record(Bytes last_bytes, bool complete) {
    const std::uint64_t length = carried_length_ + last_bytes.size();
    if (carried_length_ == 0 && length <= longest_shown) {
        text_ += columns(record_offset_, last_bytes, length) + describe_record(last_bytes, record_before_, complete) +
                 "\n";
        return;
    }
    carry(last_bytes);
    if (as_hex_) {
        end_hex_run();
        text_ += "  # " + long_note(record_start_, record_before_, length, complete) + "\n";
    } else {
        text_ += columns(record_offset_, carried_, length) + describe_record(carried_, record_before_, complete) + "\n";
    }
    carried_.clear();
    carried_length_ = 0;
    as_hex_ = false;
}

// The bytes of a record still open at the end of a piece, or too long to show in its form.
void StreamDump::carry(Bytes bytes) {
    carried_length_ += bytes.size();
    if (!as_hex_ && carried_.size() + bytes.size() <= longest_shown) {
        carried_.insert(carried_.end(), bytes.begin(), bytes.end());
        return;
    }
    if (!as_hex_) {
        // Too long to hold: the line starts now and the bytes go out as they come.
        std::vector<std::uint8_t> first(carried_.begin(), carried_.begin() + std::min<std::ptrdiff_t>(carried_.size(), 6));
        for (std::size_t i = 0; first.size() < 6 && i < bytes.size(); ++i) first.push_back(bytes[i]);
        text_ += columns(record_offset_, first, carried_length_) + "hex";
        as_hex_ = true;
        for (std::uint8_t b : carried_) hex_byte(b);
        carried_.clear();
        carried_.shrink_to_fit();
    }
    for (std::uint8_t b : bytes) hex_byte(b);
}

// Runs of a byte as HH*N, as hex_list writes them, at most as long as the text form takes.
void StreamDump::hex_byte(std::uint8_t b) {
    if (run_length_ > 0 && b == run_byte_ && run_length_ < largest_repeat) {
        ++run_length_;
        return;
    }
    end_hex_run();
    run_byte_ = b;
    run_length_ = 1;
}

void StreamDump::end_hex_run() {
    if (run_length_ == 0) return;
    const std::uint8_t one[] = {run_byte_};
    if (run_length_ >= 4) {
        text_ += " " + hex_list(one) + format("*%ld", run_length_);
    } else {
        for (long i = 0; i < run_length_; ++i) text_ += " " + hex_list(one);
    }
    run_length_ = 0;
}

void StreamDump::flush_delays() {
    static constexpr std::uint8_t zeros[7] = {};
    while (delays_ > 0) {
        const auto n = static_cast<long>(std::min<std::uint64_t>(delays_, largest_repeat));
        text_ += columns(delay_offset_, zeros, static_cast<std::uint64_t>(n)) +
                 (n == 1 ? std::string("delay") : format("delay %ld", n)) + "\n";
        delay_offset_ += static_cast<std::uint64_t>(n);
        delays_ -= static_cast<std::uint64_t>(n);
    }
}

void StreamDump::finish() {
    if (fields_.state != state::record_start) end_record({}, false);
    flush_delays();
    text_ += format("# %llu bytes, %llu records\n", static_cast<unsigned long long>(offset_),
                    static_cast<unsigned long long>(records_));
    out_(text_);
    text_.clear();
}

std::string dump_text(Bytes bytes) {
    std::string out;
    StreamDump dump([&out](std::string_view text) { out += text; });
    dump.feed(bytes);
    dump.finish();
    return out;
}

}  // namespace vk::vktut
