#include "record/emulation.h"

#include <vterm.h>

#include <algorithm>

#include "record/glyphs.h"

namespace vk::record {

struct EmulationCallbacks {
    static int termprop(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<Emulation*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
        if (prop == VTERM_PROP_MOUSE) self->mouse_ = value->number;
        return 1;
    }
    static void output(const char* bytes, std::size_t length, void* user) {
        auto* self = static_cast<Emulation*>(user);
        if (self->probing_) {
            self->probed_.append(bytes, length);
        } else if (self->answer_) {
            self->answer_(std::string_view(bytes, length));
        }
    }
};

namespace {

const VTermScreenCallbacks screen_callbacks = {
    nullptr,                        // damage
    nullptr,                        // moverect
    nullptr,                        // movecursor
    &EmulationCallbacks::termprop,  // settermprop
    nullptr,                        // bell
    nullptr,                        // resize
    nullptr,                        // sb_pushline
    nullptr,                        // sb_popline
};

int vga_colour(const VTermScreen* screen, VTermColor colour) {
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        return vga_colour_for_ansi(colour.indexed.idx);
    }
    vterm_screen_convert_color_to_rgb(screen, &colour);
    return nearest_vga_colour({colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

}  // namespace

Emulation::Emulation(int height, int width, Answer answer)
    : vt_(vterm_new(std::clamp(height, 1, record::rows), std::clamp(width, 1, record::columns))),
      screen_(vterm_obtain_screen(vt_)),
      answer_(std::move(answer)),
      rows_(std::clamp(height, 1, record::rows)),
      columns_(std::clamp(width, 1, record::columns)) {
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &EmulationCallbacks::output, this);
    vterm_screen_set_callbacks(screen_, &screen_callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

Emulation::~Emulation() {
    vterm_free(vt_);
}

void Emulation::write(std::string_view program_output) {
    vterm_input_write(vt_, program_output.data(), program_output.size());
}

void Emulation::resize(int height, int width) {
    rows_ = std::clamp(height, 1, record::rows);
    columns_ = std::clamp(width, 1, record::columns);
    vterm_set_size(vt_, rows_, columns_);
}

Frame Emulation::frame() const {
    Frame f = blank_frame();
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
            char32_t c = cell.chars[0];
            std::uint8_t glyph;
            if (c == 0 || c == 0xFFFFFFFFu) {
                glyph = ' ';  // empty, or the right half of a wide character
            } else if (cell.width > 1) {
                glyph = '?';  // a wide character has no PC glyph
            } else {
                glyph = cp437_for(c);
            }
            CellLook look;
            look.fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : vga_colour(screen_, cell.fg);
            look.bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : vga_colour(screen_, cell.bg);
            look.bold = cell.attrs.bold;
            look.blink = cell.attrs.blink;
            look.reverse = cell.attrs.reverse;
            std::size_t at = static_cast<std::size_t>((row * record::columns + column) * 2);
            f.cells[at] = glyph;
            f.cells[at + 1] = attribute_for(look);
        }
    }
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    f.cursor_row = pos.row;
    f.cursor_column = std::min(pos.col, columns_ - 1);
    f.cursor_visible = cursor_visible_;
    return f;
}

std::string Emulation::probe(const std::function<void()>& send) {
    probing_ = true;
    probed_.clear();
    send();
    probing_ = false;
    return probed_;
}

InputModes Emulation::input_modes() {
    InputModes m;
    m.cursor_keys_application =
        probe([&] { vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE); }) == "\x1BOA";
    m.keypad_application =
        probe([&] { vterm_keyboard_key(vt_, VTERM_KEY_KP_0, VTERM_MOD_NONE); }) != "0";
    m.bracketed_paste = !probe([&] {
                             vterm_keyboard_start_paste(vt_);
                             vterm_keyboard_end_paste(vt_);
                         }).empty();
    m.mouse = mouse_ & 3;
    if (m.mouse) {
        // A wheel step changes no button state; its report shows the encoding asked for.
        m.mouse_sgr =
            probe([&] { vterm_mouse_button(vt_, 4, true, VTERM_MOD_NONE); }).starts_with("\x1B[<");
    }
    return m;
}

}  // namespace vk::record
