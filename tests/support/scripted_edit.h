// The built vkedit run on DIR/lesson under a script, in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/scripted_run.h"

namespace vk::test {

class ScriptedEdit : public ::testing::Test {
protected:
    RunResult edit(const std::string& script) {
        RunOptions options;
        options.cwd = dir.path();
        return run_on_script("vkedit", dir / "steps.txt", script, {dir / "lesson"}, options);
    }

    // `vktut dump` of the tutorial as it now stands.
    std::string dump() {
        RunResult r = run_program({bin_path("vktut"), "dump", dir / "lesson.tut"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }

    TempDir dir;
};

}  // namespace vk::test
