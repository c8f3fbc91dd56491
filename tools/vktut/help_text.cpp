/*
 * Holds the long help of the program as one constant string, which main passes to the command line
 * reader together with the shorter usage lines. It has no logic, but it describes behaviour that
 * is decided elsewhere: the options each command accepts, the default file names, the exit code of
 * a failed build and the syntax of the text form. A change to any of these needs the same change
 * here. The include is needed although the text uses nothing from it: a const object at namespace
 * scope is visible to other source files only if an earlier declaration makes it extern.
 */
#include "text_form.h"

namespace vk::vktut {

// A raw string, so line breaks, quotes and backslashes reach the user exactly as typed: the \n in
// the list of escapes is shown as two characters. A closing parenthesis directly followed by a
// double quote would end the literal, so no help line may contain that pair. The text starts right
// after the opening parenthesis to avoid a blank first line. The synopsis at the top is repeated
// in main's usage_lines and both must agree. In the closing example the count 13 in 1F*13 is the
// width of the title above it, corners and spaces included; if the title changes, so must the
// count.
const char* const help_text = R"(usage: vktut dump FILE
       vktut build TEXT [-o FILE] [--force]
       vktut import [-o TUTORIAL] [--idle-limit SECONDS] [--force] RECORDING.cast
       vktut export [--format cast|cast3|html|svg|png|gif] [--stop N|all] [--scale N]
                    [-o OUT] [--password TEXT] [--force] [--key-pause SECONDS]
                    [--reading-time SECONDS] TUTORIAL
       vktut cut TUTORIAL STOPS [-o OUT] [--password TEXT] [--force]
       vktut retime TUTORIAL [--speed F] [--max-pause SECONDS] [-o OUT]
                    [--password TEXT] [--force]
       vktut join A B... -o OUT [--password TEXT] [--force]
       (for --password TEXT: --password-file FILE, or --password - for standard input)
       vktut --help | --version

dump   prints the tutorial FILE in the text form below, one record a line:
       OFFSET: BYTES  RECORD, the record's file offset and its first bytes in hex,
       then the record itself; the last line counts bytes and records. Building
       that output gives back the same file. A password is shown as the bytes
       the tutorial stores (password-masked), never in clear, so that a dump can
       be shared; it builds back to the same locked tutorial.
build  makes a tutorial from the text form; without -o, TEXT's name with .tut.
       An existing tutorial is kept unless --force is given. On an error nothing
       is written: FILE:LINE: what is wrong, exit code 2. A tutorial must stay
       below 2 GiB.
import makes a tutorial from an asciicast recording (version 2 or 3) of at most
       80 x 25: its output as screen records and delays (no pause longer than
       --idle-limit, default 2 seconds), its typed input as keystroke records.
       Without -o, RECORDING's name with .tut; an existing tutorial is kept
       unless --force is given.
export plays TUTORIAL as a learner sees it and writes it for the web: an
       asciicast v2 (cast, the default) or v3 (cast3) file, or one HTML page
       (html) that plays it offline and stops at each key until it is pressed.
       Or as pictures in the PC's own look (VGA font and colours): the screen
       as SVG (svg, its text as text) or PNG (png, 720 x 400, --scale 2 for
       1440 x 800), at the end or at stop N (--stop N; --stop all writes one
       file a stop, OUT-01.png, OUT-02.png, ...); or the whole tutorial as an
       animated GIF (gif) that pauses at each stop and names its key.
       OUT is TUTORIAL's name with the format's extension (.cast, .html, .svg,
       .png, .gif) unless given; -o - writes to standard output; an existing
       OUT is kept unless --force is given. The cast and the GIF stand still
       where the learner stops, for viewers who do not press keys: --key-pause at each key
       (default 1 second), a reading time by its length at each commentary
       (--reading-time at least, default 2 seconds, and 15 letters a second);
       the page waits for the key and goes on when it comes. Automatic keys
       recorded without delays are typed at the player's pace (3 ticks a key).
       A tutorial locked by a password needs it (below). The same tutorial gives the same
       bytes; SOURCE_DATE_EPOCH, when set, is the cast's timestamp.
cut    takes STOPS (N, or N-M for stops N to M) out of TUTORIAL, with all that
       was recorded from stop N up to stop M+1; stops are counted as vkplay
       counts them (a key in single-key mode, a commentary box). In their place
       go the records from the screen at stop N to the screen at stop M+1, so
       every other stop shows what it showed; the modes markers set stay as
       they were at stop M+1. A cut through the last stop ends the tutorial
       there.
retime divides every run of delays by F (rounded, at least one delay where
       there was one) and makes none longer than --max-pause SECONDS.
join   puts the tutorials one after the other, each from the screen a replay
       starts with; a password only from A.
       Without -o, cut and retime replace TUTORIAL as the editor does: the old
       one becomes NAME.bak, the mode stays, and a tutorial open in vkedit (its
       lock held) is refused. -o naming another file keeps an existing one
       unless --force. Every result is played through and checked against
       the original's stops before it is written.
Passwords: export, cut, retime and join open a locked tutorial only with
       its password: --password-file FILE (the file's first line; a pipe as <(...)
       will do) or --password - (a line of standard input). The plain
       --password TEXT stands in the process list, where other users of the
       machine can read it.
Files  dump, build and import read regular files only (a FIFO or a device is
       refused). Every file written goes beside its name under a hidden
       temporary name (.NAME.XXXXXX), is synced, then renamed into place; a file
       it replaces keeps its mode, owner and group.
Options may stand anywhere; "--" ends them, so a FILE may begin with "-".

The text form. One record a line; # starts a comment; blank lines are ignored;
a line may begin with the OFFSET: and hex columns that dump prints.
POS is a screen position ROW,COL (1-based, row 1-25 on screen; later rows
reach past the screen's end) or @OFFSET for any byte offset of the screen.
"..." is a string: ASCII, code page 437 glyphs (─ ║ ╔ ░ █ é ...), and the
escapes \" \\ \n \t \r \0 \xHH. BYTES is a list of hex bytes (41), repeated
bytes (C4*10) and strings. C is one character, as "x" or hex (C4).

  delay [N]                     N delay records (one timer tick each), default 1
  text POS BYTES                text run of characters from POS
  color POS HH...               text run of attribute bytes (1F*80: 80 times 1F)
  cursor ROW,COL                cursor record, ROW and COL 1 to 256
  char C                        cursor character record: C at the cursor
  hline POS N C                 horizontal run: C in N cells from POS (N 1-256)
  hcolor POS N HH               horizontal run of attribute HH
  vline POS N C                 vertical run: C in N rows from POS
  vcolor POS N HH               vertical run of attribute HH
  rect POS WxH C                rectangle of W columns and H rows filled with C
  rectcolor POS WxH HH          rectangle of attribute HH
  move N from POS to POS        block move of N bytes (cells are 2 bytes each)
  key NAME                      keystroke record: a, A, %, Space, Enter, Esc, Tab,
                                BackSpace, F1, Shift-F1, Ctrl-F1, Alt-F1, Alt-X,
                                Ctrl-A, Up, Ctrl-Left, PgDn, Alt -, Alt-200...
                                (the word a US keyboard gives), "#" in quotes,
                                or the key word as four hex digits (48E0)
  type "TEXT" [delay N]         for each character: key, char, N delays
  data BYTES                    data block of 1 to 256 bytes
  filler OP HH                  filler record (OP 07, 08, 0B, 0D, 0E, ...)
  password "CLEAR"              password record (stored masked)
  password-masked HH...         password record of these stored bytes (no 00)
  marker use-delays | ignore-delays | single-key | auto-keys
  commentary WxH at ROW,COL "TEXT"
                                commentary box, frame included; \n between lines
  command HH                    command record without effect (HH 00 to F9)
  hex BYTES                     the bytes as they are, for anything else

dump writes hex for records that start with a byte of 10h or more, for skipped
blocks and for a last record cut short, with a comment on what they do.
Example:
  text 1,1 "╔══ Files ══╗"
  color 1,1 1F*13
  cursor 2,3
  key F1
  delay 5
)";

}  // namespace vk::vktut
