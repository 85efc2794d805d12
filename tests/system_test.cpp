// The words for the system's errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "kit/system.hpp"

namespace {

TEST(Errors, UsualCausesInWordsAndAnyOtherByItsNumber)
{
    const struct {
        int error;
        const char* words;
    } cases[] = {
        {ENOSPC, "na zarizeni neni misto"},
        {EPIPE, "roura je uzavrena"},
        {EIO, "chyba vstupu nebo vystupu"},
        {EISDIR, "je to adresar"},
        {EBADF, "neplatny popisovac souboru"},
        {EACCES, "pristup odepren"},
        {EPERM, "pristup odepren"},
        {EFBIG, "soubor je prilis velky"},
#ifdef EDQUOT
        {EDQUOT, "prekrocena kvota"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::os::describe_errno(c.error), c.words) << c.error;
    // Appended rather than "..." + std::to_string(): GCC 12 for i686 takes that for an
    // overlapping copy (-Wrestrict), wrongly.
    std::string other = "chyba cislo ";
    other += std::to_string(ENOENT);
    EXPECT_EQ(kit::os::describe_errno(ENOENT), other);
    EXPECT_EQ(kit::os::describe_errno(12345), "chyba cislo 12345");
}

}  // namespace
