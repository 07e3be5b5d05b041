// The probe's host mode, run as a user runs it: a registered control by ProgID, scripted
// with puts, calls, mouse and keys, its events logged with their arguments and a picture
// written.
#include "control_fixture.h"

#include "com/tests/run_command.h"
#include "userfile/tests/file_watch.h"
#include "userfile/tests/user_file_property.h"

#include <QImage>

#include <filesystem>

namespace
{

using ProbeHost = ControlFixture;

std::string Probe(const std::string& arguments, int& status)
{
    return RunCommand(std::string(COMPROBE) + " " + arguments, &status);
}

bool Has(const std::string& output, const std::string& line)
{
    return output.find(line) != std::string::npos;
}

} // namespace

TEST_F(ProbeHost, AScriptedControlLogsItsEventsAndWritesAPicture)
{
    int status = -1;
    RunCommand(std::string(COMREG) + " register " + SWATCH_SERVER, &status);
    ASSERT_EQ(status, 0);
    const std::string shot = Path("swatch.png");
    std::string out =
        Probe("--host --size 200x100 Tesmocad.Swatch.1 put Color 255 + get Color + click 10 20 + "
              "click 30 40 2 + key a + call Click 3 4 + shot " +
                  shot,
              status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(Has(out, "create: S_OK")) << out;
    EXPECT_TRUE(Has(out, "result: 255")) << out;
    EXPECT_TRUE(Has(out, "event 1(10, 20, 1)\nevent 1(30, 40, 2)\nevent 2(65)\nevent 1(3, 4, 1)")) << out;
    const QImage picture(QString::fromStdString(shot));
    ASSERT_FALSE(picture.isNull()) << out;
    EXPECT_EQ(picture.size(), QSize(200, 100));
    EXPECT_EQ(picture.pixelColor(100, 80), QColor(255, 0, 0));

    // Out of user mode the control raises no events; a bad step ends the run.
    out = Probe("--host --user-mode 0 Tesmocad.Swatch.1 click 10 20 + key a + get UserMode", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_FALSE(Has(out, "event ")) << out;
    EXPECT_TRUE(Has(out, "result: False")) << out;
    out = Probe("--host Tesmocad.Swatch.1 key NoSuchKey + get Color", status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(Has(out, "unknown key NoSuchKey")) << out;
    EXPECT_FALSE(Has(out, "result:")) << out;
    out = Probe("--host Tesmocad.NoSuchControl.1", status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(Has(out, "CO_E_CLASSSTRING")) << out;
}

// The picture the probe writes replaces the user's file whole or leaves it as it was: the writer's
// property under the file watch (userfile/tests/user_file_property.h), the probe run as a user runs
// it, killed at each step of its writer and with its disk full.
TEST_F(ProbeHost, APictureIsWholeOrTheOld)
{
    int status = -1;
    RunCommand(std::string(COMREG) + " register " + SWATCH_SERVER, &status);
    ASSERT_EQ(status, 0);
    const std::filesystem::path scratch = Path("shots");
    std::filesystem::create_directories(scratch);
    EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
        scratch,
        [](const std::string&) {
            return userfile::testing::Prepared{
                [](const std::filesystem::path& target) {
                    return userfile::testing::RunProgram({COMPROBE, "--host", "--size", "200x100",
                                                          "Tesmocad.Swatch.1", "shot", target.string()}) == 0;
                },
                {},
                [](const std::string& content) {
                    return content.starts_with("BM") && content.size() > 4096;
                }};
        },
        6, ".bmp"));
}
