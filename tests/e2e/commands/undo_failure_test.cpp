// An undo whose commit cannot be written: the work file is limited in size, so closing it
// fails; the run reports it and aborts, and the tutorial stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/scripted_run.h"

namespace vk::test {
namespace {

TEST(UndoCommit, AWorkFileThatCannotBeWrittenAbortsAndKeepsTheTutorial) {
    TempDir dir;
    std::string text = "key a\nchar \"a\"\n";
    for (int i = 0; i < 40; ++i) text += "text 2,1 \"padding that makes the rest of the file long\"\n";
    text += "key b\n";
    build_tutorial(text, dir / "lesson.tut");
    const std::string tutorial = read_file(dir / "lesson.tut");

    // At the first stop: U 0 commits everything; the commit needs more room than allowed.
    const std::string script =
        "key n\n"
        "hold CA\nhold\nkey u\n"
        "type 0\nkey Enter\n"
        "snap\n"
        "key Esc\n";
    RunOptions options;
    options.file_size_limit = 200;
    ASSERT_GT(tutorial.size(), 400u);
    RunResult r = run_on_script("vkedit", dir / "script.txt", script, {dir / "lesson"}, options);

    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.out.find("Could not close tutorial file!"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir / "lesson.tut"), tutorial);
    EXPECT_FALSE(file_exists(dir / "lesson.bak"));
}

}  // namespace
}  // namespace vk::test
