// Device modes: what setting and loading do to their fields, and the paper table.
#include "cs/printing/dev_mode.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cs;

namespace
{
// One NormalisePaper case: the fields and paper values set before, and those that must remain
// after.
struct PaperCase {
    const char* what;
    DWORD fields;
    SHORT paper, length, width;
    DWORD wantFields;
    SHORT wantPaper, wantLength, wantWidth;
};

class PaperNormalisation : public ::testing::TestWithParam<PaperCase>
{
};

TEST_P(PaperNormalisation, GivesTheCodeThatMatches)
{
    const PaperCase& c = GetParam();
    DevMode mode;
    mode->dmFields = c.fields;
    mode->dmPaperSize = c.paper;
    mode->dmPaperLength = c.length;
    mode->dmPaperWidth = c.width;
    NormalisePaper(*mode);
    EXPECT_EQ(mode->dmFields, c.wantFields) << c.what;
    EXPECT_EQ(mode->dmPaperSize, c.wantPaper) << c.what;
    EXPECT_EQ(mode->dmPaperLength, c.wantLength) << c.what;
    EXPECT_EQ(mode->dmPaperWidth, c.wantWidth) << c.what;
}

// Both size flags; a case with only one of them must stay untouched.
constexpr DWORD LW = DM_PAPERLENGTH | DM_PAPERWIDTH;
// 2970 x 2100 tenths of a millimetre match A4, so only DM_PAPERSIZE remains, with code 9 and the
// sizes zeroed. Letter's 2794 x 2159, each moved by 9 tenths, still matches. 3000 is 30 tenths off
// A4 and matches nothing, so all stays. With DM_PAPERSIZE already set, a table code drops the size
// flags but keeps their values, while DMPAPER_USER and code 0 keep everything.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaperNormalisation,
    ::testing::Values(PaperCase{"A4 in tenths of a millimetre", LW, 0, 2970, 2100, DM_PAPERSIZE, 9, 0, 0},
                      PaperCase{"Letter within 56 twips", LW, 0, 2794 + 9, 2159 - 9, DM_PAPERSIZE, 1, 0, 0},
                      PaperCase{"one millimetre too far from any paper", LW, 0, 3000, 2100, DM_PAPERSIZE | LW,
                                0, 3000, 2100},
                      PaperCase{"a known code drops length and width", DM_PAPERSIZE | LW, 11, 100, 100,
                                DM_PAPERSIZE, 11, 100, 100},
                      PaperCase{"a user paper keeps them", DM_PAPERSIZE | LW, DMPAPER_USER, 100, 90,
                                DM_PAPERSIZE | LW, DMPAPER_USER, 100, 90},
                      PaperCase{"code 0 keeps them", DM_PAPERSIZE | LW, 0, 100, 90, DM_PAPERSIZE | LW, 0, 100,
                                90},
                      PaperCase{"a length alone is left as it is", DM_PAPERLENGTH, 0, 2970, 0, DM_PAPERLENGTH,
                                0, 2970, 0}));

TEST(DevMode, SettingANormalisesScaleQualityAndCopies)
{
    struct Case {
        DWORD fields;
        SHORT scale, quality, copies;
        DWORD wantFields;
        SHORT wantScale, wantQuality, wantCopies;
    };
    // First case: no flags, so the scale of 50 becomes 100 and quality becomes DMRES_HIGH, while
    // copies stays 0. Second: flagged scale 50 stays; flagged quality 0 becomes DMRES_HIGH and
    // loses its flag; copies 0 becomes 1. Third: unflagged scale 75 becomes 100, and quality 600
    // and copies 3 stay.
    const Case cases[] = {
        {0, 50, 0, 0, 0, 100, DMRES_HIGH, 0},
        {DM_SCALE | DM_PRINTQUALITY | DM_COPIES, 50, 0, 0, DM_SCALE | DM_COPIES, 50, DMRES_HIGH, 1},
        {DM_PRINTQUALITY | DM_COPIES, 75, 600, 3, DM_PRINTQUALITY | DM_COPIES, 100, 600, 3},
    };
    for (const Case& c : cases) {
        DevMode mode;
        mode->dmFields = c.fields;
        mode->dmScale = c.scale;
        mode->dmPrintQuality = c.quality;
        mode->dmCopies = c.copies;
        NormaliseSettings(*mode);
        EXPECT_EQ(mode->dmFields, c.wantFields);
        EXPECT_EQ(mode->dmScale, c.wantScale);
        EXPECT_EQ(mode->dmPrintQuality, c.wantQuality);
        EXPECT_EQ(mode->dmCopies, c.wantCopies);
    }
}

// CopyForDevice answers a separate mode; the checks below show the copy loses the sizes of a table
// code while the original keeps them.
TEST(DevMode, ACopyForTheDeviceDropsLengthAndWidthOfAPaperCode)
{
    DevMode mode;
    mode->dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    mode->dmPaperSize = 9;
    mode->dmPaperLength = 2970;
    mode->dmPaperWidth = 2100;
    const DevMode copy = CopyForDevice(mode);
    EXPECT_EQ(copy->dmFields, DM_PAPERSIZE);
    EXPECT_EQ(copy->dmPaperLength, 0);
    EXPECT_EQ(mode->dmPaperLength, 2970) << "the original stays";
    mode->dmPaperSize = 0;
    EXPECT_EQ(CopyForDevice(mode)->dmPaperLength, 2970) << "code 0 is a size given by length and width";
}

// FromBytes accepts a buffer only when it holds the header plus the dmDriverExtra bytes it
// declares.
TEST(DevMode, AClientBlockMustHoldWhatItsHeaderClaims)
{
    DevMode mode;
    mode->dmDriverExtra = 8;
    std::vector<uint8_t> bytes(sizeof(DEVMODEW) + 8, 0);
    std::memcpy(bytes.data(), &*mode, sizeof(DEVMODEW));
    // Marking the last driver byte makes the equality below prove the driver bytes are copied and
    // not zeroed.
    bytes.back() = 0x5A;
    const auto whole = DevMode::FromBytes(bytes);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->Bytes(), bytes) << "driver bytes come along";
    EXPECT_FALSE(DevMode::FromBytes(std::span(bytes).first(bytes.size() - 1))) << "one byte short";
    EXPECT_FALSE(DevMode::FromBytes(std::span(bytes).first(10))) << "not even a header";

    // An old, shorter device mode is read; the fields it lacks read as zero.
    DEVMODEW old{};
    // A dmSize below the full structure is accepted; missing fields read as zero, and Bytes()
    // answers dmSize bytes, not the full structure.
    old.dmSize = 156;
    old.dmFields = DM_ORIENTATION;
    old.dmOrientation = DMORIENT_LANDSCAPE;
    const auto shorter = DevMode::FromBytes(std::span(reinterpret_cast<const uint8_t*>(&old), 156));
    ASSERT_TRUE(shorter);
    EXPECT_EQ((*shorter)->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ((*shorter)->dmICMMethod, 0u);
    EXPECT_EQ(shorter->Bytes().size(), 156u);
}

// PaperSizeOf answers width and height in twips, portrait. Code 0 gives Letter's size, like code
// 1, and codes outside the table, such as 69 or -1, answer nothing.
TEST(PaperTable, SizesInTwips)
{
    struct Case {
        int code;
        int32_t width, height;
    };
    for (const Case& c :
         {Case{0, 12240, 15840}, Case{1, 12240, 15840}, Case{5, 12240, 20160}, Case{8, 16839, 23814},
          Case{9, 11907, 16839}, Case{11, 8391, 11907}, Case{13, 10319, 14571}, Case{66, 23814, 33679}}) {
        const auto size = PaperSizeOf(c.code);
        ASSERT_TRUE(size) << c.code;
        EXPECT_EQ(size->width, c.width) << c.code;
        EXPECT_EQ(size->height, c.height) << c.code;
    }
    EXPECT_FALSE(PaperSizeOf(69));
    EXPECT_FALSE(PaperSizeOf(-1));
}
} // namespace
