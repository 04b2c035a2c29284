#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app_dir.h"

TEST(AppDir, IsTheFolderOfTheRunningProgram) {
    EXPECT_EQ(quorvane::get_app_dir(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}
