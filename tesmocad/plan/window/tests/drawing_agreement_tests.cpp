// A layer whose drawing does not match its saved units is brought in line with them when
// opened, and the user is told.
#include "plan/window/tests/plan_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace
{

// The ids of the unit blocks ("TI", "TE", "PC") on the blocks layer of the engine.
QStringList unitBlocks(const grvocx::Grvocx& engine)
{
    QStringList ids;
    const grvocx::DrawingLayer* blocks = engine.layer(clsGRAVIK::oLayerBlocchi);
    if (!blocks)
        return ids;
    for (const grvocx::Record& r : blocks->rows())
        if (!r.deleted && r.section == "E" && r.is(grvocx::kind::Insert) &&
            (r.block == "TI" || r.block == "TE" || r.block == "PC"))
            ids << QString::fromStdString(r.id);
    ids.sort();
    return ids;
}

QStringList unitIds(const clsLayer& l)
{
    QStringList ids;
    for (int k = 1; k <= l.nUI(); ++k)
        ids << l.ui(k).IDGrafico;
    ids.sort();
    return ids;
}

class DrawingAgreementTest : public PlanWindowTest
{
  protected:
    // Opens the layer again; its units, their blocks, and the messages shown at the opening.
    struct Reopened {
        QStringList units, blocks;
        size_t messagesShown = 0;
    };
    Reopened reopen()
    {
        Reopened r;
        messages.Clear();
        openLayer([&](frmPianta& p) {
            r.units = unitIds(layer());
            r.blocks = unitBlocks(p.dbGraf());
            r.messagesShown = messages.Shown().size();
            p(QStringLiteral("mnFiles"), 11).action()->trigger(); // Quit
        });
        return r;
    }

    void place(frmPianta& p, std::initializer_list<std::pair<double, double>> at)
    {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        for (auto [x, y] : at)
            p.MouseClick(1, x, y);
    }
};

// A drawing older than the rows (units saved, their blocks not: what a kill after Save left
// before), or newer (a unit deleted and saved, its block still drawn): the opening tells the
// user and brings the drawing in line with the saved units, for good.
TEST_F(DrawingAgreementTest, ADrawingThatDisagreesWithTheSavedUnitsIsBroughtInLineWhenOpened)
{
    const QString progetti = folder->File(QStringLiteral("Progetti"));
    const auto blocksFile = [&] {
        const QStringList found = QDir(progetti).entryList({QStringLiteral("L*_Blocchi.dbf")}, QDir::Files);
        return found.isEmpty() ? QString() : progetti + QLatin1Char('/') + found.front();
    };
    const struct Case {
        const char* name;
        bool blocksOfBefore; // else a unit's row is deleted
        int units;
    } cases[] = {
        {"the blocks file of before the units", true, 2},
        {"a unit's row gone", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openLayer([&](frmPianta& p) { p(QStringLiteral("mnFiles"), 11).action()->trigger(); });
        const QString file = blocksFile();
        ASSERT_FALSE(file.isEmpty());
        const QString before = folder->File(QStringLiteral("blocks-before.dbf"));
        QFile::remove(before);
        ASSERT_TRUE(QFile::copy(file, before));
        openLayer([&](frmPianta& p) {
            place(p, {{2, 2}, {6, 2}});
            p(QStringLiteral("mnFiles"), 11).action()->trigger();
        });
        if (c.blocksOfBefore) {
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(before, file));
            QFile::remove(file.chopped(4) + QStringLiteral(".ndx"));
        } else {
            edificio->dbProgetti().Execute(
                QStringLiteral("DELETE FROM UInterne WHERE ID = (SELECT MIN(ID) FROM UInterne)"));
        }

        Reopened r = reopen();
        EXPECT_EQ(r.units.size(), size_t(c.units));
        EXPECT_EQ(r.blocks, r.units);
        ASSERT_EQ(r.messagesShown, 1u);
        EXPECT_TRUE(messages.Shown()[0].prompt.startsWith(traduzioni->GetMessage(QStringLiteral("Avv17"))))
            << messages.Shown()[0].prompt.toStdString();
        r = reopen();
        EXPECT_EQ(r.blocks, r.units) << "the drawing brought in line was saved";
        EXPECT_EQ(r.messagesShown, 0u);

        edificio->dbProgetti().Execute(QStringLiteral("DELETE FROM UInterne"));
        for (const QString& f : QDir(progetti).entryList({QStringLiteral("L*")}))
            QFile::remove(progetti + QLatin1Char('/') + f);
    }
}

} // namespace
