// The program's pen table: widths typed in the user's locale, the widths the engine gets.
#include "output/printing/PenTable.h"

#include "grvocx/grvocx.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace
{

// Sets a default locale for one scope and puts the previous default back on destruction, so later
// tests keep the locale they started with.
class LocaleScope
{
  public:
    explicit LocaleScope(const QLocale& l) : previous_(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

  private:
    QLocale previous_;
};

TEST(PenTable, WidthsAreReadInTheUsersLocaleAndWithAPoint)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"0,5", 0.5},       {"0.5", 0.5},          {" 0.35 ", 0.35},        {"2", 2},
                 {"", std::nullopt}, {"abc", std::nullopt}, {"0,5mm", std::nullopt}, {"-1", -1}};
    // Each case is read under both locales: a comma and a point are both taken as the decimal
    // sign, surrounding spaces are allowed, and a trailing unit is refused.
    for (QLocale::Language language : {QLocale::Italian, QLocale::English}) {
        LocaleScope scope{QLocale(language)};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " in " + QLocale::languageToString(language).toStdString());
            EXPECT_EQ(parseUserNumber(QString::fromLatin1(c.text)), c.value);
        }
    }
}

TEST(PenTable, TheEngineGetsTheWidthsInItsUnitAndPensAsDrawnTheThinnest)
{
    PenTable table;
    table.setWidthMm(3, 0.5);
    table.setWidthMm(255, 0.35);
    // Pens run from 1 to 255, and a width of 0 is refused.
    EXPECT_THROW(table.setWidthMm(0, 1), std::out_of_range);
    EXPECT_THROW(table.setWidthMm(256, 1), std::out_of_range);
    EXPECT_THROW(table.setWidthMm(4, 0), std::invalid_argument);
    grvocx::Grvocx engine;
    engine.SetPenWidth(7, 14); // set by an earlier job: the table replaces it
    // Applying the table replaces every width the engine held. Widths arrive in tenths of a
    // millimetre (0.5 mm becomes 5), and pens without a width fall back to kAsDrawn.
    table.applyTo(engine);
    EXPECT_TRUE(engine.usesPenWidths());
    EXPECT_DOUBLE_EQ(engine.penWidth(3), 5);
    EXPECT_DOUBLE_EQ(engine.penWidth(255), 3.5);
    EXPECT_DOUBLE_EQ(engine.penWidth(7), PenTable::kAsDrawn);
    EXPECT_DOUBLE_EQ(engine.penWidth(0), PenTable::kAsDrawn);
}

} // namespace
