// What a new user reads when a late-bound call fails: each member that refuses its input says
// why in a sentence of its own, not a generic text of its error code nor none at all.
#include "anagrid_fixture.h"

#include <string>

class failureTexts : public AnagridFixture
{
};

namespace
{
constexpr char settingsKey[] = "QuarzelReports10.CommonControl.RegistryKey.1";
constexpr char gridControl[] = "--host QuarzelReports10.CommonControl.QuarzelGridControl.1";
constexpr char linkEditor[] = "--host QuarzelReports10.CommonControl.LinkEditor.1";

// A settings-key document around `content`, quoted for the shell.
std::string keyDocument(const std::string& content)
{
    return "'<QuarzelReports10.CommonControl>" + content + "</QuarzelReports10.CommonControl>'";
}
} // namespace

TEST_F(failureTexts, EachRefusedInputIsDescribedByTheMemberThatRefusedIt)
{
    const struct {
        const char* object;
        std::string call;
        const char* error; // as the probe shows it
        const char* description;
    } cases[] = {
        {settingsKey,
         "call LoadFromXML " +
             keyDocument(
                 "<RootKey>-2147483646</RootKey><RegValues><RegValue><Name>A</Name></RegValue></RegValues>"),
         "E_UNEXPECTED", "The element RegValue has no Value element."},
        {settingsKey, "call LoadFromXML " + keyDocument("<RootKey>abc</RootKey>"), "DISP_E_TYPEMISMATCH",
         "The element RootKey holds \"abc\", which is not a whole number."},
        {settingsKey, "call LoadFromXML " + keyDocument("<RootKey>99999999999</RootKey>"), "0x8002000A",
         "The element RootKey holds \"99999999999\", which is not a whole number from -2147483648 to "
         "2147483647."},
        // A document given as text has no location: the place begins the text.
        {settingsKey, "call LoadFromXML '<QuarzelReports10.CommonControl><RegValues><RegValue>'", nullptr,
         "(1, 54): Premature end of data in tag RegValue line 1"},
        {gridControl, "put Rows 2147483647", "E_INVALIDARG",
         "The number of rows must be from 0 to 10000000."},
        {gridControl, "put Rows -5", "E_INVALIDARG", "The number of rows must be from 0 to 10000000."},
        {gridControl, "put Cols 16385", "E_INVALIDARG", "The number of columns must be from 0 to 16384."},
        {linkEditor, "call SmartLinking", "E_INVALIDARG",
         "SmartLinking needs the driving table: True for the active table, False for none, or a table's id."},
    };
    for (const auto& c : cases) {
        const std::string command = std::string(COMPROBE) + " " + c.object + " " + c.call;
        SCOPED_TRACE(command);
        const std::string out = RunCommand(command);
        if (c.error) {
            EXPECT_NE(out.find(std::string("error: ") + c.error), std::string::npos) << out;
        }
        EXPECT_NE(out.find(std::string("description: ") + c.description + "\n"), std::string::npos) << out;
    }
}
