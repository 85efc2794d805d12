// The failure reporter alone: its stop hook first, then its one line on standard error, and
// exit status 1.
#include <gtest/gtest.h>

#include "kit/failure.hpp"
#include "kit/hook.hpp"
#include "kit/system.hpp"

namespace {

#if GTEST_HAS_DEATH_TEST
TEST(FailureReporterDeathTest, CallsItsHookThenSaysWhyAndExits)
{
    struct GiveBack {
        void note() { kit::os::write_all(kit::os::standard_error, "given back, ", 12); }
    } input;
    kit::os::set_binary_streams();  // as the console does: the line's own line end only
    kit::FailureReporter failure("test");
    failure.on_stop(kit::Hook::to<&GiveBack::note>(input));
    // The line ends with CR LF on Windows.
    EXPECT_EXIT(failure.stop("radek 1: why"), ::testing::ExitedWithCode(1), "^given back, test: radek 1: why\r?\n$");
}
#endif

}  // namespace
