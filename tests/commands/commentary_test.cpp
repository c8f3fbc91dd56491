// Commentaries written with an outside text editor through the exchange file, and a shown
// one taken out again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/commentary_edit.h"
#include "config/configuration.h"
#include "pc/dos_file.h"
#include "stream/editor_state.h"
#include "session.h"
#include "stream/interpreter.h"

namespace vk::test {
namespace {

// A whole keystroke record: the byte 0F, then the scan code 1E and the character A. Most tests
// here replay this one stop, so a result of key_A alone means the tutorial was left as it was.
const std::string key_A = bytes({0x0F, 0x1E, 0x41});

// Builds the bytes expected in the file: 09 FD, the text, its closing 00, then the tail in stored
// order. Column and row default to 1, where a new box appears before it is moved.
std::string record(const std::string& text, int width, int height, int column = 1, int row = 1) {
    return bytes({0x09, 0xFD}) + text + bytes({0x00, width, height, column, row});
}

// The text as an outside editor saves it, with CR LF behind every line, the last included: 2 gives
// "L1\r\nL2\r\n".
std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "L" + std::to_string(i) + "\r\n";
    return text;
}

// The same lines as a record holds them when the text was cut: LF between lines and none behind
// the last, so 2 gives "L1\nL2".
std::string numbered_text(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + ("L" + std::to_string(i));
    return text;
}

struct ExchangeCase {
    const char* name;
    std::string file;
    std::string expected;  // the whole record in the work file
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

// The frame adds 4 to the longest line and 2 to the line count: "Hello" gives 5 + 4 = 9 by 1 + 2 =
// 3. A line end behind the last line stays in the text but adds no row, so A and BB give 6 by 4.
// The limits are 76 characters and 23 lines, which fill 80 by 25; of thirty numbered lines the
// longest kept is "L23", hence the width 3 + 4. The case with a NUL passes its length, since a
// plain literal would end there.
const ExchangeCase exchange_cases[] = {
    {"Hello", "Hello", record("Hello", 9, 3)},
    {"TwoLinesWithCrLf", "A\r\nBB\r\n", record("A\nBB\n", 6, 4)},
    {"Empty", "", record("", 4, 2)},
    {"LongLineKeepsItsFirst76", std::string(100, 'x'), record(std::string(76, 'x'), 80, 3)},
    {"ThirtyLinesKeepTheFirst23", numbered_lines(30), record(numbered_text(23), 4 + 3, 25)},
    {"EmptyLinesCount", "\r\n\r\nA", record("\n\nA", 5, 5)},
    {"NulIsPassedOver", std::string("A\0B", 3), record("AB", 6, 3)},
    {"CtrlZEndsTheText", "Hi\x1Arest", record("Hi", 6, 3)},
};

class ExchangeFile : public ::testing::TestWithParam<ExchangeCase> {};

// The record is fed at the current record start; its row byte comes from the tutorial
// input, where it was put back.
TEST_P(ExchangeFile, BecomesACommentaryRecord) {
    Session s;
    s.start(key_A);
    editor.fast_forward = 1;  // no box, so no wait
    write_file(s.dir / "VKEDIT.TMP", GetParam().file);
    auto file = pc::DosFile::open("VKEDIT.TMP", pc::DosFile::Access::read, pc::DosFile::Kind::text);
    ASSERT_TRUE(file);
    // The two head bytes go in first, so that the interpreter is already inside a commentary
    // record when feed_commentary supplies the rest.
    feed_byte(0x09);
    feed_byte(0xFD);
    // This local hides the function record() for the rest of the test; the expected bytes
    // therefore come ready-made from the parameter.
    std::string record;
    ASSERT_TRUE(read_commentary_file(*file, record));
    feed_commentary(record);
    // Has to be read before anything else is taken from the input: the row byte stands in front of
    // the tutorial's own 0F, and the record is not complete until it has been fed.
    int row = editor.tutorial_in->get();
    EXPECT_EQ(row, 1);
    feed_byte(static_cast<std::uint8_t>(row));
    // Back at 0, the interpreter takes the next byte as the start of a new record.
    EXPECT_EQ(editor.interpreter_state, 0);
    EXPECT_EQ(editor.tutorial_in->get(), 0x0F);  // then the tutorial goes on
    // No copy loop runs in this test, so it closes the work file itself before the bytes are
    // compared.
    ASSERT_TRUE(editor.work_out->close());
    editor.work_out.reset();
    EXPECT_EQ(hex(s.work()), hex(GetParam().expected));
}

// The names become part of the test names, as in
// Files/ExchangeFile.BecomesACommentaryRecord/Hello, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, ExchangeFile, ::testing::ValuesIn(exchange_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class Commentary : public ::testing::Test {
protected:
    void SetUp() override {
        // Stands in for the text editor: it writes the exchange file at once and exits. A test
        // that needs other behaviour replaces the script under the same name.
        s.script("ed", "printf 'Hello' > VKEDIT.TMP\n");
        // With 0 here C starts editor_program straight away; otherwise the steps of each test
        // would first have to answer the two name questions.
        commentary_edit.ask_editor_names = 0;
        std::strcpy(commentary_edit.editor_program, "./ed");
    }
    Session s;
};

TEST_F(Commentary, NewBoxAtTheTopLeftMovesWithTheArrowsAndTheKeyIsAskedAgain) {
    s.start(key_A);
    s.command("C");
    // Steps are only queued here and are played by s.run(). The snaps catch the box at the top
    // left, the box after two moves, and the key stop that follows Esc.
    s.steps("snap\nkey Right Right\nsnap\nkey Esc\nsnap\nkey A");
    EXPECT_EQ(s.run(), 0);
    // Two presses of Right take the column from 1 to 3, and the moved position is what the record
    // stores. The record goes in front of the keystroke record whose wait was interrupted.
    EXPECT_EQ(hex(s.tutorial()), hex(record("Hello", 9, 3, 3, 1) + key_A));
    // rfind with position 0 can match only at the very start, so this checks that the screen
    // begins with the box.
    EXPECT_EQ(s.snap(0).rfind("╔═══════╗\n║ Hello ║\n╚═══════╝\n", 0), 0u) << s.snap(0);
    EXPECT_EQ(s.snap(1).rfind("  ╔═══════╗\n  ║ Hello ║\n  ╚═══════╝\n", 0), 0u) << s.snap(1);
    EXPECT_NE(s.snap(2).find("<A>"), std::string::npos) << s.snap(2);
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_FALSE(s.beeped());
}

TEST_F(Commentary, LowerCaseCWritesACommentaryToo) {
    s.start(key_A);
    s.command("c");
    s.steps("key Esc\nkey A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(hex(s.tutorial()), hex(record("Hello", 9, 3) + key_A));
}

TEST_F(Commentary, ChildGetsThePromptSetting) {
    // Writes the variable's value as the commentary, which makes the child's environment visible
    // in the tutorial. The quotes and %s keep the blank and the $ signs as they are.
    s.script("ed", "printf '%s' \"$PROMPT\" > VKEDIT.TMP\n");
    config.prompt_setting = "PROMPT=[vk] $P$G";
    s.start(key_A);
    s.command("C");
    s.steps("key Esc\nkey A");
    // The text is what follows "PROMPT=": 9 characters, so the box is 9 + 4 = 13 wide.
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(hex(s.tutorial()), hex(record("[vk] $P$G", 13, 3) + key_A));
}

TEST_F(Commentary, NoExchangeFileChangesNothing) {
    // Exits with success but writes no file, so only the missing exchange file can cause the
    // message.
    s.script("ed", "exit 0\n");
    s.start(key_A);
    s.command("C");
    // The first Esc closes the message; the key wait is then still there to take A.
    s.steps("snap\nkey Esc\nkey A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_NE(s.snap(0).find("commentary file not found"), std::string::npos) << s.snap(0);
    EXPECT_EQ(hex(s.tutorial()), hex(key_A));
}

TEST_F(Commentary, EditorThatCannotStartLeavesTheExchangeFileAsItIs) {
    std::strcpy(commentary_edit.editor_program, "./missing");
    // Put there before the run. As no editor starts to change it, its text becomes the commentary,
    // 3 + 4 = 7 wide.
    write_file(s.dir / "VKEDIT.TMP", "Old");
    s.start(key_A);
    s.command("C");
    s.steps("key Esc\nkey A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(hex(s.tutorial()), hex(record("Old", 7, 3) + key_A));
}

TEST_F(Commentary, DeleteAtAKeyWaitIsRefused) {
    s.start(key_A);
    s.command("D");
    // Esc answers the message, and A then passes the same key stop, so the refusal has not ended
    // the wait.
    s.steps("snap\nkey Esc\nkey A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_NE(s.snap(0).find("no comment to delete!"), std::string::npos) << s.snap(0);
    EXPECT_EQ(hex(s.tutorial()), hex(key_A));
}

TEST_F(Commentary, DeleteAtABoxSavesItsTextWithCrLfAndTakesItOut) {
    s.start(record("A\nBB", 6, 4, 10, 10) + key_A);
    s.command("d");
    // No Esc is needed for the box: deleting it ends its wait, and the replay is at the key stop
    // when the snap is taken.
    s.steps("snap\nkey A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(hex(s.tutorial()), hex(key_A));
    // The LF of the record becomes CR LF in the file, and no line end is added behind the last
    // line.
    EXPECT_EQ(read_file(s.dir / "VKEDIT.TMP"), "A\r\nBB");
    EXPECT_NE(s.snap(0).find("<A>"), std::string::npos) << "the box did not come back";
}

// The names are asked at the first C and at every E; an empty answer gives the default.
class EditorNames : public ::testing::Test {
protected:
    void SetUp() override {
        std::string bin = s.dir / "bin";
        std::filesystem::create_directory(bin);
        // Records the path it was started by and its arguments, so a test can tell which program
        // ran and with which file.
        write_file(bin + "/DTE", "#!/bin/sh\necho \"$0 $*\" > ran.txt\nprintf 'Path' > VKEDIT.TMP\n");
        std::filesystem::permissions(bin + "/DTE", std::filesystem::perms::owner_all);
        // A program of that name in the current folder is never started by a bare name.
        s.script("DTE", "echo planted > ran.txt\nprintf 'Planted' > VKEDIT.TMP\n");
        const char* path = std::getenv("PATH");
        // Copied before setenv, which may invalidate the pointer getenv gave; a null pointer could
        // not be put into a string.
        old_path = path ? path : "";
        ::setenv("PATH", (bin + ":" + old_path).c_str(), 1);
        s.start(key_A);
    }
    // The environment belongs to the whole process, so later tests would otherwise still search
    // this test's folder.
    void TearDown() override { ::setenv("PATH", old_path.c_str(), 1); }
    Session s;
    std::string old_path;
};

TEST_F(EditorNames, EmptyAnswersRunDteFromThePathWithTheExchangeFile) {
    s.command("E");
    s.steps("key Enter\nkey Enter\nkey Esc\nkey A");
    EXPECT_EQ(s.run(), 0);
    // The join covers the whole expected line: the path found through PATH, a blank, the argument.
    // The script in the current folder would have left "planted".
    EXPECT_EQ(read_file(s.dir / "ran.txt"), s.dir / "bin/DTE VKEDIT.TMP\n");
    EXPECT_EQ(hex(s.tutorial()), hex(record("Path", 8, 3) + key_A));
    EXPECT_STREQ(commentary_edit.editor_program, "DTE");
    EXPECT_STREQ(commentary_edit.editor_file_name, "VKEDIT.TMP");
    // Its text is in the tutorial; the exchange file is gone.
    EXPECT_FALSE(file_exists(s.dir / "VKEDIT.TMP"));
}

TEST_F(EditorNames, FirstCAsksAndTheNextDoesNot) {
    // Appends to ran.txt, so that each start leaves its own line and the second C can be seen to
    // reuse both answers.
    s.script("ed", "echo \"$*\" >> ran.txt\nprintf 'Ed' > VKEDIT.TMP\n");
    s.command("C");
    s.steps("type ./ed\nkey Enter\ntype notes.txt\nkey Enter\nkey Esc");
    s.command("C");
    s.steps("key Esc\nkey Esc\nkey A");
    EXPECT_EQ(s.run(), 0);
    // The name answered reaches the program as its argument, while the commentary is still read
    // from VKEDIT.TMP, where the script wrote it.
    EXPECT_EQ(read_file(s.dir / "ran.txt"), "notes.txt\nnotes.txt\n");
    EXPECT_EQ(hex(s.tutorial()), hex(record("Ed", 6, 3) + record("Ed", 6, 3) + key_A));
}

// Esc at a question keeps the names as they were, even with a name typed part-way: the
// next C asks nothing and runs the default editor on the exchange file.
TEST_F(EditorNames, EscPartWayChangesNothingAndTheNextCAsksNothing) {
    // Made runnable on purpose: had the part-typed name been kept, the commentary would read "Ed"
    // instead of "Path".
    s.script("ed", "printf 'Ed' > VKEDIT.TMP\n");
    s.command("E");
    s.steps("type ./ed\nkey Esc");
    s.command("C");
    s.steps("key Esc\nkey A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_STREQ(commentary_edit.editor_program, "");
    // A question left with Esc counts as asked, which is why the C above needs no answers among
    // its steps.
    EXPECT_EQ(commentary_edit.ask_editor_names, 0);
    EXPECT_EQ(read_file(s.dir / "ran.txt"), s.dir / "bin/DTE VKEDIT.TMP\n");
    EXPECT_EQ(hex(s.tutorial()), hex(record("Path", 8, 3) + key_A));
}

TEST_F(EditorNames, EscAtTheSecondQuestionChangesNeitherName) {
    s.command("E");
    // The first answer is completed with Enter, yet it is not stored until the second is given
    // too.
    s.steps("type ./ed\nkey Enter\ntype abc\nkey Esc\nkey A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_STREQ(commentary_edit.editor_program, "");
    EXPECT_STREQ(commentary_edit.editor_file_name, "");
    // E starts no editor once a question was left.
    EXPECT_FALSE(file_exists(s.dir / "ran.txt"));
    EXPECT_EQ(hex(s.tutorial()), hex(key_A));
}

// Where the configured DOS editor is not on PATH, the question offers the user's own
// ($VISUAL, then $EDITOR, when they name a program), else nano, else vi; an empty answer
// runs the one offered.
struct DefaultEditorCase {
    const char* name;
    std::vector<std::string> programs;  // on PATH, which holds nothing else
    const char* visual;                 // nullptr: unset
    const char* editor;
    // Both the name shown in the question and the program that has to run.
    const char* offered;
};

void PrintTo(const DefaultEditorCase& c, std::ostream* os) { *os << c.name; }

// The order of preference, one step a case: DTE wins even over a VISUAL that can be found, and a
// VISUAL that is not on PATH falls through to EDITOR. With no program at all the question still
// offers DTE.
const DefaultEditorCase default_editor_cases[] = {
    {"DteFirst", {"DTE", "nano", "myvisual"}, "myvisual", nullptr, "DTE"},
    {"Visual", {"nano", "myvisual", "myeditor"}, "myvisual", "myeditor", "myvisual"},
    {"EditorWithoutVisual", {"nano", "myeditor"}, nullptr, "myeditor", "myeditor"},
    {"VisualNotFoundGivesEditor", {"myeditor"}, "missing", "myeditor", "myeditor"},
    {"EmptyVisualGivesEditor", {"myeditor"}, "", "myeditor", "myeditor"},
    {"Nano", {"nano", "vi"}, nullptr, nullptr, "nano"},
    {"Vi", {"vi"}, nullptr, nullptr, "vi"},
    {"NothingFoundKeepsDte", {}, nullptr, nullptr, "DTE"},
};

class DefaultEditor : public ::testing::TestWithParam<DefaultEditorCase> {
protected:
    void SetUp() override {
        for (const char* name : {"PATH", "VISUAL", "EDITOR"}) {
            const char* value = std::getenv(name);
            // The optional tells an unset variable from one set to nothing, so that TearDown can
            // restore either state.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Needed after every case, since the test replaces PATH completely instead of adding to it.
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    // setenv must not be given a null pointer, so null stands for removing the variable; one left
    // over from the user's own environment would change what is offered.
    void set_or_unset(const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_P(DefaultEditor, IsOfferedAndRunByAnEmptyAnswer) {
    const DefaultEditorCase& c = GetParam();
    Session s;
    std::string bin = s.dir / "bin";
    std::filesystem::create_directory(bin);
    for (const std::string& program : c.programs) {
        // The interpreter is named by its full path because PATH will hold only this folder. The
        // text is the same for every program; only $0 tells them apart.
        write_file(bin + "/" + program, "#!/bin/sh\necho \"$0\" > ran.txt\nprintf 'Hi' > VKEDIT.TMP\n");
        std::filesystem::permissions(bin + "/" + program, std::filesystem::perms::owner_all);
    }
    ::setenv("PATH", bin.c_str(), 1);
    set_or_unset("VISUAL", c.visual);
    set_or_unset("EDITOR", c.editor);
    s.start(key_A);
    s.command("E");
    // The snap comes before the first Enter, while the question with the offered name is still on
    // the screen.
    s.steps("snap\nkey Enter\nkey Enter\nkey Esc\nkey A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_NE(s.snap(0).find(std::string("Name of text editor program (default ") + c.offered + "):"),
              std::string::npos)
        << s.snap(0);
    // DTE was offered but exists nowhere on PATH, so nothing can have written ran.txt.
    if (c.programs.empty()) {
        EXPECT_FALSE(file_exists(s.dir / "ran.txt"));
    } else {
        EXPECT_EQ(read_file(s.dir / "ran.txt"), bin + "/" + c.offered + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Commentary, DefaultEditor, ::testing::ValuesIn(default_editor_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk::test
