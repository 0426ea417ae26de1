#include "core/TextFile.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace zendral::core;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zendral-textfile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        saved_ = fileSystemCalls();
    }
    void TearDown() override {
        fileSystemCalls() = saved_;
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
    FileSystemCalls saved_;
};

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ZendralError& e) {
        return e.what();
    }
    return "no error";
}

TEST_F(TextFileTest, WritesAndReadsBytesAsGiven) {
    const std::string content("a\tb\r\n\xBA\r\n", 8);
    writeWholeFile(folder_ / "x.txt", content, WriteErrors::Stream);
    EXPECT_EQ(readWholeFile(folder_ / "x.txt"), content);
    writeWholeFile(folder_ / "x.txt", "1", WriteErrors::Stream); // replaces
    EXPECT_EQ(readWholeFile(folder_ / "x.txt"), "1");
}

TEST_F(TextFileTest, FailuresInBothStyles) {
    const auto missing = folder_ / "no-folder" / "x.txt";
    EXPECT_EQ(messageOf([&] { writeWholeFile(missing, "1", WriteErrors::InputOutput); }), "File not found");
    EXPECT_EQ(messageOf([&] { writeWholeFile(missing, "1", WriteErrors::Stream); }),
              "Cannot create file \"" + missing.string() + "\". " + std::strerror(ENOENT));
    EXPECT_EQ(messageOf([&] { readWholeFile(missing); }), "File not found");

    fileSystemCalls().write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    EXPECT_EQ(messageOf([&] { writeWholeFile(folder_ / "y.txt", "1", WriteErrors::InputOutput); }),
              "Disk full");
    EXPECT_EQ(messageOf([&] { writeWholeFile(folder_ / "y.txt", "1", WriteErrors::Stream); }),
              "Stream write error");

    fileSystemCalls() = saved_;
    fileSystemCalls().open = [](const char*, int, mode_t) {
        errno = EACCES;
        return -1;
    };
    EXPECT_EQ(messageOf([&] { writeWholeFile(folder_ / "z.txt", "1", WriteErrors::InputOutput); }),
              "File access denied");
}

} // namespace
