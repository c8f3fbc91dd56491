// The program's surroundings: the environment, looking a program up as a command is, and
// real child programs run and waited for.
#include "pc/dos_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "support/files.h"
#include "support/test_pc.h"

namespace vk::pc {
namespace {

using test::TempDir;

void make_program(const std::string& path, const std::string& script = "#!/bin/sh\nexit 0\n") {
    test::write_file(path, script);
    ::chmod(path.c_str(), 0755);
}

// Sets PATH for one test and puts the old one back.
class PathScope {
  public:
    explicit PathScope(const std::string& path) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~PathScope() { ::setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

TEST(Environment, PutThenGet) {
    env_put("VKTEST_ENTRY=some value=with equals");
    EXPECT_EQ(env_get("VKTEST_ENTRY"), "some value=with equals");
    env_put("VKTEST_ENTRY=");
    EXPECT_EQ(env_get("VKTEST_ENTRY"), "");
    env_put("=no name");  // not an entry
    EXPECT_EQ(env_get("VKTEST_NEVER_SET"), std::nullopt);
}

TEST(FindProgram, LooksAlongPathAndTriesDosExtensions) {
    TempDir first, second;
    make_program(second / "dte");
    make_program(second / "EDIT.COM");
    make_program(first / "SHOW.EXE");
    make_program(second / "show");
    test::write_file(first / "plain", "not executable");
    ::mkdir((first / "folder").c_str(), 0755);
    PathScope path(first.path() + ":" + second.path());

    struct Case {
        std::string name;
        bool search_path;
        std::string found;
    };
    const Case cases[] = {
        {"dte", true, second / "dte"},
        {"edit", true, second / "EDIT.COM"},  // bare name, DOS extension, case ignored
        {"show", true, first / "SHOW.EXE"},   // the first folder on PATH that has it
        {"plain", true, ""},                  // not executable
        {"folder", true, ""},                 // a folder is no program
        {"missing", true, ""},
        {"dte", false, ""},                       // not along PATH when not asked to
        {second / "dte", false, second / "dte"},  // a name with a folder stands as written
        {second.path() + "\\EDIT", true, second / "EDIT.COM"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_program(c.name, c.search_path), c.found) << c.name;
    }
}

TEST(FindProgram, ANameWithAnExtensionIsNotExtendedFurther) {
    TempDir dir;
    make_program(dir / "tool.EXE");
    PathScope path(dir.path());
    EXPECT_EQ(find_program("tool.exe", true), dir / "tool.EXE");
    EXPECT_EQ(find_program("tool.x", true), "");
}

// The configured editor is named in capitals ("DTE"); the program on PATH is in lower case.
TEST(FindProgram, ABareNameIsFoundWhateverItsCase) {
    TempDir dir;
    make_program(dir / "dte");
    PathScope path(dir.path());
    EXPECT_EQ(find_program("DTE", true), dir / "dte");
}

TEST(OwnProgramPath, IsTheAbsoluteRealFile) {
    std::string self = own_program_path("whatever");
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    char* real = ::realpath(self.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(self, real);
    std::free(real);
}

class Children : public ::testing::Test {
  protected:
    test::TestPc tpc;
    TempDir dir;
};

TEST_F(Children, RunsARealChildWithArgumentsAndWaits) {
    std::string out = dir / "out";
    int status =
        run_child("/bin/sh", {"-c", "sleep 0.1; printf '%s|%s' \"$1\" \"$2\" > \"$3\"; exit 7",
                              "sh", "one arg", "two", out});
    EXPECT_EQ(status, 7);
    EXPECT_EQ(test::read_file(out), "one arg|two");  // written before run_child returned
    EXPECT_EQ(tpc.host.children, 1);
}

TEST_F(Children, AChildSeesTheEnvironmentEntriesPut) {
    env_put("PROMPT=[vkedit] $P$G");
    EXPECT_EQ(run_child("/bin/sh", {"-c", "test \"$PROMPT\" = '[vkedit] $P$G'"}), 0);
}

TEST_F(Children, AProgramThatCannotStartGivesMinusOne) {
    EXPECT_EQ(run_child(dir / "missing", {}), -1);
    EXPECT_EQ(run_child("", {}), -1);
}

TEST_F(Children, AChildKilledByASignalIsReportedAsSuch) {
    EXPECT_EQ(run_child("/bin/sh", {"-c", "kill -TERM $$"}), 128 + 15);
}

}  // namespace
}  // namespace vk::pc
