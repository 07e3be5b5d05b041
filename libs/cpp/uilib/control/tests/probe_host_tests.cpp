// The probe's host mode, run as a user runs it: a registered control by ProgID, scripted
// with puts, calls, mouse and keys, its events logged with their arguments and a picture
// written.
#include "control_fixture.h"

#include "com/tests/run_command.h"

#include <QImage>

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
