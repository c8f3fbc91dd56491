// The built editor, driven by a script: a password set in one run locks the tutorial for
// the next ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "stream/format.h"
#include "support/files.h"
#include "support/scripted_edit.h"

namespace vk::test {
namespace {

// A password as a dump shows it: the stored bytes, never the clear text.
std::string masked(const std::string& password) {
    std::string out = "password-masked";
    // Room for a space, two hex digits and the terminating null.
    char hex[4];
    for (char c : password) {
        // The cast keeps a char above 0x7F from being sign-extended, which would give more than
        // two digits.
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c) ^ password_mask);
        out += hex;
    }
    return out;
}

// Each test starts from a tutorial that an earlier run has already locked with "secret".
class PasswordRuns : public ScriptedEdit {
protected:
    void SetUp() override {
        build_tutorial("text 1,1 \"Hi\"\nkey a\n", dir / "lesson.tut");
        // The y accepts the offer of a new password; the last key is the one recorded in the
        // tutorial. If this run fails, the assertion keeps the test body from running.
        RunResult set = edit("key y\ntype secret\nkey Enter\nkey a\n");
        ASSERT_EQ(set.exit_code, 0) << set.err;
        // The locked bytes, kept so that tests can show a later run changed nothing.
        locked = read_file(dir / "lesson.tut");
    }

    std::string locked;
};

TEST_F(PasswordRuns, SetPasswordStandsAtTheHeadOfTheTutorial) {
    // The record comes first, in front of everything the tutorial held.
    std::string listing = dump();
    EXPECT_NE(listing.find("000000: 09 FA"), std::string::npos) << listing;
    // The newline pins the end of the record: a stored password with further bytes after "secret"
    // would not match.
    EXPECT_NE(listing.find(masked("secret") + "\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("text 1,1 \"Hi\""), std::string::npos) << listing;
}

TEST_F(PasswordRuns, OpensOnlyWithThePasswordAfterWrongEntries) {
    // "Secret" differs from the password only in case and must be refused like "wrong". After the
    // right entry, n declines a new password and a replays the recorded key.
    RunResult run = edit(
        "type Secret\nkey Enter\n"
        "type wrong\nkey Enter\n"
        "type secret\nkey Enter\n"
        "key n\nkey a\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err.find("left over"), std::string::npos) << run.err;
    EXPECT_EQ(read_file(dir / "lesson.tut"), locked);
}

TEST_F(PasswordRuns, EscAtThePasswordLeavesTheTutorialAndAnEmptyWorkFile) {
    // Esc comes after a partial entry, so the run ends with 1 before the tutorial is opened for
    // editing.
    RunResult run = edit("type sec\nkey Esc\n");
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(read_file(dir / "lesson.tut"), locked);
    EXPECT_TRUE(file_exists(dir / "lesson.$$$"));
    EXPECT_EQ(read_file(dir / "lesson.$$$"), "");
}

TEST_F(PasswordRuns, ChangedPasswordTakesThePlaceOfTheOld) {
    // The old password has to be given before y can replace it.
    RunResult change = edit("type secret\nkey Enter\nkey y\ntype other\nkey Enter\nkey a\n");
    ASSERT_EQ(change.exit_code, 0) << change.err;
    // The old password no longer opens the tutorial, so Esc still meets the password prompt and
    // the run ends with 1.
    RunResult old_one = edit("type secret\nkey Esc\n");
    EXPECT_EQ(old_one.exit_code, 1);
    RunResult new_one = edit("type other\nkey Enter\nkey n\nkey a\n");
    EXPECT_EQ(new_one.exit_code, 0) << new_one.err;
    std::string listing = dump();
    EXPECT_NE(listing.find(masked("other") + "\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("secret"), std::string::npos) << listing;
}

}  // namespace
}  // namespace vk::test
