#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh folder per test, removed afterwards. Its name is unique, so that the same test run twice at
// once (two builds on one machine) does not share it.
class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string pattern = (std::filesystem::temp_directory_path() /
                               ("zendral-" + std::string(info->test_suite_name()) + "-" + info->name() +
                                "-XXXXXX"))
                                  .string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot create a folder for the test");
        path_ = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
