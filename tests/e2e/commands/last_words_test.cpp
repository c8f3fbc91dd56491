// What the editor says on the console once its screen is gone: what it did with the files.
#include <gtest/gtest.h>

#include <string>

#include "support/scripted_run.h"

namespace vk::test {
namespace {

// Three stops are enough for an undo in the middle: with a and b passed the run waits at c, U 1
// goes back to b, and b and c then finish the file.
const char* const lesson =
    "text 1,1 \"Lesson\"\n"
    "key a\n"
    "text 2,1 \"one\"\n"
    "key b\n"
    "text 3,1 \"two\"\n"
    "key c\n";

std::string command(const std::string& key) { return "hold CA\nhold\nkey " + key + "\n"; }

struct LastWordsCase {
    const char* name;
    std::string script;
    int exit_code;
    // Only a DIR at the very start is replaced, so a row that needs the folder has to begin with
    // it.
    std::string words;  // DIR stands for the folder
};

// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const LastWordsCase& c, std::ostream* os) { *os << c.name; }

// Both abandoned runs end with 1, but their words differ: an undo commits the edits made so far to
// the tutorial, so after one "nothing saved" would be untrue.
const LastWordsCase last_words_cases[] = {
    {"LastStopPassed", "key n\nkey a\nkey b\nkey c\n", 0,
     "DIR/lesson.tut saved; the old one is lesson.bak"},
    {"SaveChanges", "key n\n" + command("Alt-X") + "key 2\nkey y\n", 0,
     "DIR/lesson.tut saved; the old one is lesson.bak"},
    {"Abandoned", "key n\nkey a\n" + command("Alt-X") + "key 2\nkey n\n", 1,
     "nothing saved; your edits are in lesson.$$$"},
    {"UndoThenSave", "key n\nkey a\nkey b\n" + command("U") + "type 1\nkey Enter\nkey b\nkey c\n", 0,
     "DIR/lesson.tut saved; the old one is lesson.bak"},
    {"UndoThenAbandon",
     "key n\nkey a\nkey b\n" + command("U") + "type 1\nkey Enter\n" + command("Alt-X") + "key 2\nkey n\n", 1,
     "DIR/lesson.tut holds your edits up to the last undo; the rest are in lesson.$$$"},
};

class LastWords : public ::testing::TestWithParam<LastWordsCase> {};

TEST_P(LastWords, SayWhatBecameOfTheFiles) {
    const LastWordsCase& c = GetParam();
    TempDir dir;
    build_tutorial(lesson, dir / "lesson.tut");
    RunResult r = run_on_script("vkedit", dir / "steps.txt", c.script, {dir / "lesson"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    std::string words = c.words;
    // The folder is created anew for each case, so its path can only be filled in here.
    if (words.starts_with("DIR")) words.replace(0, 3, dir.path());
    // The closing line break pins the end of the message, so extra words after it fail the case.
    EXPECT_NE(r.out.find("last words " + words + "\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(EditRun, LastWords, ::testing::ValuesIn(last_words_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run left at the password question has written nothing: the tutorial is as it was.
TEST(LastWords, ARunLeftAtItsStartSavedNothing) {
    TempDir dir;
    // The password record goes in front of the lesson, so Esc answers its question before any stop
    // is reached.
    build_tutorial(std::string("password \"pw\"\n") + lesson, dir / "lesson.tut");
    RunResult r = run_on_script("vkedit", dir / "steps.txt", "key Esc\n", {dir / "lesson"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("last words nothing saved; " + (dir / "lesson.tut") + " is as it was\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace vk::test
