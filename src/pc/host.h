// What the PC tells the world behind it. A host connects the PC to a person (the terminal)
// or to a script; the PC calls these at its service points, and every one does nothing
// by default, so the editor's code never asks whether a host is there.
#pragma once

#include <cstdint>
#include <string_view>

namespace vk::pc {
class Pc;
}

namespace vk::host {

class Host {
public:
    virtual ~Host() = default;

    // The editor looked for a key and the keyboard buffer was empty: through INT 16h, or by
    // reading the buffer's head or tail word itself. A host may deliver keys now.
    virtual void key_wait(pc::Pc&) {}
    // The editor has nothing to do until something happens: it gave up its time slice
    // (INT 15h AX=1000h), or it is blocked in a BIOS key read. A host may sleep here until
    // the next tick or the next input.
    virtual void idle(pc::Pc&) {}
    // The editor read a word or byte of the BIOS data area (tick count, shift state, ...).
    virtual void bios_data_read(pc::Pc&, std::uint16_t /*offset*/) {}
    // The speaker started sounding, changed pitch, or stopped (hz == 0).
    virtual void speaker_changed(pc::Pc&, unsigned /*hz*/) {}
    // A child program is about to run, or has just ended.
    virtual void child_starting(pc::Pc&) {}
    virtual void child_ended(pc::Pc&) {}
    // The key that stands in for holding the hotkey, where this host cannot see shift keys
    // held on their own (a terminal that reports no lone modifiers); nullptr where it can.
    virtual const char* hotkey_stand_in(pc::Pc&) { return nullptr; }
    // Whether the terminal behind this host keeps the key with this word for itself, so that
    // it never arrives (a menu key, zoom): Space is then the only way past a stop on it.
    virtual bool keeps_key(pc::Pc&, std::uint16_t /*word*/) { return false; }
    // How far the program has come ("stop 3 of 12"), for a place outside the PC's 80 x 25
    // screen: the terminal's title, a row below the screen. Empty: nothing to show.
    virtual void progress(pc::Pc&, std::string_view /*text*/) {}
    // What the program did with the files, said once its screen is gone ("lesson.tut
    // saved; ..."): the person reads it where the shell goes on.
    virtual void last_words(pc::Pc&, std::string_view /*text*/) {}
    // The program is about to end with this exit code.
    virtual void program_ending(pc::Pc&, int /*exit_code*/) {}
    // The editor read a block of a file: a host may look at signals here, since a
    // fast-forward reads on without waiting for anything.
    virtual void file_read(pc::Pc&) {}
};

}  // namespace vk::host
