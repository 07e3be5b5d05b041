// gridrender's files, run as a user runs the tool: a PDF and a picture, each a row of the writer's
// property under the file watch (userfile/tests/user_file_property.h), which kills the tool at each
// step of its writer and fills its disk.
#include "userfile/tests/file_watch.h"
#include "userfile/tests/user_file_property.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace
{

TEST(gridrender, WhatItWritesIsWholeOrTheOld)
{
    const struct {
        const char* suffix;
        std::function<bool(const std::string&)> whole;
    } rows[] = {
        {".pdf", userfile::testing::IsWholePdf},
        {".bmp",
         [](const std::string& content) { return content.starts_with("BM") && content.size() > 4096; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.suffix);
        const QTemporaryDir scratch;
        EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
            scratch.path().toStdString(),
            [&](const std::string&) {
                return userfile::testing::Prepared{
                    [](const std::filesystem::path& target) {
                        return userfile::testing::RunProgram(
                                   {GRIDRENDER, GRIDRENDER_SAMPLE, target.string()}) == 0;
                    },
                    {},
                    row.whole};
            },
            6, row.suffix));
    }
}

} // namespace
