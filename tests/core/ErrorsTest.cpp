/*
 * Checks the core helpers that turn errno values, exceptions and raw names into message text, a
 * 32-bit linear congruential generator, half-to-even rounding into int32, and byte counts that
 * saturate instead of overflowing. The only shared state is the process-wide available-memory
 * source, which the last test swaps for a fixed value and must restore.
 */
#include "core/Errors.h"
#include "core/MemoryBudget.h"
#include "core/Random.h"
#include "core/Rounding.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <utility>

using namespace zendral::core;

namespace {

TEST(Errors, PlatformMessages) {
    EXPECT_EQ(ioErrorFromErrno(ENOENT).what(), std::string("File not found"));
    EXPECT_EQ(ioErrorFromErrno(EACCES).what(), std::string("File access denied"));
    EXPECT_EQ(ioErrorFromErrno(ENOSPC).what(), std::string("Disk full"));
    // An errno with no text of its own is shown by a number, and code() returns that same number.
    EXPECT_EQ(ioErrorFromErrno(EEXIST).what(), std::string("I/O error 183"));
    EXPECT_EQ(ioErrorFromErrno(EEXIST).code(), 183);
    EXPECT_EQ(describeException(std::bad_alloc()), "Out of memory");
    EXPECT_EQ(cannotCreateFileMessage("/x/a.txt", "No such file or directory"),
              "Cannot create file \"/x/a.txt\". No such file or directory");
}

// Names and texts in messages: bytes that are not text (control characters, DEL, C1 controls, bytes that
// are not UTF-8) as \xNN; printable text, TAB and other UTF-8 characters as they are.
TEST(Errors, MessagesShowBytesThatAreNotText) {
    // The last pair is built with an explicit length of 3, since a plain literal would end the
    // string at its NUL byte.
    const std::pair<std::string, std::string> names[] = {
        {"/x/a b.txt", "\"/x/a b.txt\""},
        {"line\nfeed\r", "\"line\\x0Afeed\\x0D\""},
        {"\x1b[2J\x7f", "\"\\x1B[2J\\x7F\""},
        {"tab\there", "\"tab\there\""},
        {"\xC3\xA9t\xC3\xA9\xC2\x85\xFF\xC3", "\"\xC3\xA9t\xC3\xA9\\xC2\\x85\\xFF\\xC3\""},
        {std::string("a\0b", 3), "\"a\\x00b\""},
    };
    for (const auto& [name, shown] : names)
        EXPECT_EQ(quotedName(name), shown) << shown;
    EXPECT_EQ(cannotCreateFileMessage("/x/\x01.txt", "Disk full"),
              "Cannot create file \"/x/\\x01.txt\". Disk full");
    // Text up to the limit stays whole; one character over is cut to the limit and "..." is added.
    EXPECT_EQ(shownText(std::string(40, 'x'), 40), std::string(40, 'x'));
    EXPECT_EQ(shownText(std::string(41, 'x'), 40), std::string(40, 'x') + "...");
}

TEST(Random, LinearCongruentialSequence) {
    // next() steps the seed as seed·134775813 + 1 modulo 2^32 and returns the new seed divided by
    // 2^32, so every result lies in [0, 1).
    Random32 random(0);
    // 0·134775813 + 1 = 1, then 1·134775813 + 1 = 134775814.
    EXPECT_EQ(random.next(), 1 / 4294967296.0);
    EXPECT_EQ(random.seed(), 1u);
    EXPECT_EQ(random.next(), 134775814 / 4294967296.0);
    random.setSeed(0xFFFFFFFFu);
    const double v = random.next(); // wraps modulo 2^32
    EXPECT_EQ(random.seed(), 0xFFFFFFFFu * 134775813u + 1u);
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
}

TEST(Rounding, HalvesToEven) {
    EXPECT_EQ(roundHalfEven(2.5L), 2);
    EXPECT_EQ(roundHalfEven(3.5L), 4);
    EXPECT_EQ(roundHalfEven(-2.5L), -2);
    EXPECT_EQ(roundHalfEven(0.5L), 0);
    EXPECT_EQ(roundHalfEven(2.6L), 3);
    EXPECT_EQ(*roundToInt32(2147483647.4L), 2147483647);
    // 2147483647.5 is a tie whose even neighbour, 2147483648, is one past the int32 maximum, so no
    // value comes back.
    EXPECT_FALSE(roundToInt32(2147483647.5L).has_value()); // rounds to 2^31
    EXPECT_FALSE(roundToInt32(1E300L).has_value());
    EXPECT_FALSE(roundToInt32(__builtin_nanl("")).has_value());
}

TEST(MemoryBudget, SizesSaturateAndTooLargeIsRefusedWithItsSize) {
    // 2^32·2^32 = 2^64 does not fit in 64 bits and is pinned at UINT64_MAX.
    EXPECT_EQ(saturatingMultiply(1ull << 32, 1ull << 32), UINT64_MAX);
    EXPECT_EQ(saturatingMultiply(3, 5), 15u);
    EXPECT_EQ(saturatingAdd(UINT64_MAX, 1), UINT64_MAX);
    EXPECT_EQ(memoryText(512), "512 bytes");
    EXPECT_EQ(memoryText(1536), "1.5 KB");
    EXPECT_EQ(memoryText(34359738368ull), "32.0 GB");
    // 1073737728 bytes is 1023.996 MB, which one decimal would show as 1024.0, so it becomes 1.0
    // GB.
    EXPECT_EQ(memoryText((1ull << 30) - 4096), "1.0 GB");
    // Each unit from its first byte; a value one decimal would show as 1024.0 is 1.0 of the next unit.
    const std::pair<std::uint64_t, const char*> bounds[] = {
        {1023, "1023 bytes"}, {1024, "1.0 KB"},       {1048524, "1023.9 KB"},
        {1048525, "1.0 MB"},  {1ull << 50, "1.0 PB"}, {(1ull << 60) - 1, "1.0 EB"},
    };
    for (const auto& [bytes, text] : bounds)
        EXPECT_EQ(memoryText(bytes), text) << bytes;

    auto& source = availableMemorySource();
    const AvailableMemorySource saved = source;
    // A fixed 1 GB makes the outcome independent of the machine; the saved source goes back
    // afterwards so later code sees real memory.
    source = [] { return std::uint64_t{1} << 30; };
    EXPECT_NO_THROW(requireMemory(1ull << 30, "A run"));
    try {
        requireMemory(UINT64_MAX, "A run with t_end = 1 and Delta_T = 0");
        ADD_FAILURE() << "no error";
    } catch (const ZendralError& e) {
        // UINT64_MAX bytes is just under 2^64 = 16·2^60, so it shows as 16.0 EB, after the
        // caller's text.
        EXPECT_STREQ(e.what(), "A run with t_end = 1 and Delta_T = 0 needs 16.0 EB of memory, more than the "
                               "1.0 GB this machine can give");
    }
    source = saved;
    EXPECT_GT(availableMemory(), 0u);
}

} // namespace
