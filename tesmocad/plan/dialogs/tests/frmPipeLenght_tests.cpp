// The pipe-length dialog steps through the layer's Pipe rows, highlights each segment's line and
// writes an effective length only when it changed.
#include "plan/dialogs/frmPipeLenght.h"
#include "plan/dialogs/tests/dialog_fixture.h"

#include "plan/dialogs/TrattiTubo.h"

#include <QScrollBar>

using namespace dialog_test;

namespace
{

// Pipe rows of layer L1 with a line each on drawing layer 1. The checks read lengths, database
// changes and line colours.
class PipeDialogTest : public PlanDialogTest
{
  protected:
    // A segment line on drawing layer 1 and its Pipe row; the line's id.
    QString addSegment(int number, double x, float metres, float effective)
    {
        // Layer 1, the one whose entity colours highlight() reads.
        engine->SetCurrentLayer(1);
        engine->AddLine("", x, 0, x + 1, 0);
        const QString id = QString::fromStdString(engine->GetEntityId());
        db().Execute(QStringLiteral("INSERT INTO Pipe (codProgetto, CodLayer, Tratto, IDTratto, Metri, LEff) "
                                    "VALUES ('P1', 'L1', ?, ?, ?, ?)"),
                     {number, id, static_cast<double>(metres), static_cast<double>(effective)});
        // The line's id is also the row's IDTratto, which the dialog shows as the line code.
        return id;
    }
    std::vector<float> effectiveLengths() const
    {
        // Only L1's rows, in segment order, so the other layer's row never enters the comparison.
        auto rs =
            db().OpenRecordset(QStringLiteral("SELECT LEff FROM Pipe WHERE CodLayer = 'L1' ORDER BY Tratto"));
        std::vector<float> lengths;
        for (; !rs->EOF_(); rs->MoveNext())
            lengths.push_back(rs->Value(0).toFloat());
        return lengths;
    }
    int changes() const
    {
        // SQLite's count of rows changed on the connection. An unchanged count across a step means
        // nothing was written.
        return db().OpenRecordset(QStringLiteral("SELECT total_changes()"))->Value(0).toInt();
    }
    int highlight(const QString& id) const
    {
        const auto& colours = engine->layer(1)->entityColors;
        const auto it = colours.find(id.toStdString());
        // -1 when the line has no colour entry.
        return it == colours.end() ? -1 : it->second;
    }
};

} // namespace

TEST_F(PipeDialogTest, StepsThroughTheSegmentsAndWritesOnlyChangedLengths)
{
    // As in the data-failure test: clear the drawing and bind drawing layer 1 to the layer file
    // before adding lines.
    cad().clearDrawing(sheetBase(*layer));
    engine->SetCurrentLayer(1);
    engine->BindLayerFile((sheetBase(*layer) + "_base").toStdString());
    // Stored out of order: the dialog goes by segment number. Another layer's row is not shown.
    const QString second = addSegment(2, 10, 4.5f, 4.5f);
    const QString first = addSegment(1, 0, 3, 0);
    const QString third = addSegment(3, 20, 7, 7);
    // L2's row must not be counted: the bar's maximum stays 3.
    db().Execute(QStringLiteral("INSERT INTO Pipe (codProgetto, CodLayer, Tratto, IDTratto, Metri, LEff) "
                                "VALUES ('P1', 'L2', 1, 'x', 1, 1)"));

    modals.On(QStringLiteral("frmPipeLenght"), [&](forms::Form& d) {
        auto& bar = *static_cast<QScrollBar*>(d(QStringLiteral("ScroolPipe")).widget());
        // Three segments of L1. The bar's value is the segment number, from 1 to 3.
        EXPECT_EQ(bar.maximum(), 3);
        EXPECT_EQ(d(QStringLiteral("lbPipeNumber")).Caption(), QStringLiteral("1"));
        EXPECT_EQ(d(QStringLiteral("lbLineCode")).Caption(), first);
        EXPECT_EQ(d(QStringLiteral("txtLenght")).Text(), QStringLiteral("3"));
        EXPECT_EQ(highlight(first), clsGRAVIK::oColSelected);

        forms::Control& length = d(QStringLiteral("txtLenght"));
        length.SetText(QStringLiteral("3.25"));
        // 3.25 differs from the stored 0, so it is written.
        pressKey(length, Qt::Key_Return); // stored, on to segment 2
        EXPECT_EQ(d(QStringLiteral("lbLineCode")).Caption(), second);
        EXPECT_EQ(highlight(second), clsGRAVIK::oColSelected);

        const int before = changes();
        // 4.5 is shown and stored, so Return only moves on to segment 3.
        pressKey(length, Qt::Key_Return); // the same length as stored: nothing written
        EXPECT_EQ(changes(), before);
        EXPECT_EQ(d(QStringLiteral("lbLineCode")).Caption(), third);

        length.SetText(QStringLiteral("8"));
        // 8 replaces the stored 7. There is no segment after 3, so the bar stays at 3.
        pressKey(length, Qt::Key_Return); // the last segment: stored, stays on it
        EXPECT_EQ(bar.value(), 3);
        EXPECT_EQ(d(QStringLiteral("lbLineCode")).Caption(), third);

        // Moving the bar shows segment 1 again.
        bar.setValue(1);
        EXPECT_EQ(d(QStringLiteral("lbPipeNumber")).Caption(), QStringLiteral("1"));
        d.close();
    });
    Windows::Get<frmPipeLenght>().ShowModal();
    // 0 became 3.25, 4.5 stayed, and 7 became 8.
    EXPECT_EQ(effectiveLengths(), (std::vector<float>{3.25f, 4.5f, 8}));
}

TEST_F(PipeDialogTest, ALayerWithoutSegmentsOpensEmptyAndEnterWritesNothing)
{
    modals.On(QStringLiteral("frmPipeLenght"), [&](forms::Form& d) {
        // With no Pipe rows, there is no number to show and the bar is disabled.
        EXPECT_EQ(d(QStringLiteral("lbPipeNumber")).Caption(), QString());
        EXPECT_FALSE(d(QStringLiteral("ScroolPipe")).Enabled());
        const int before = changes();
        // Return on an empty layer must write nothing, whatever is typed.
        d(QStringLiteral("txtLenght")).SetText(QStringLiteral("5"));
        pressKey(d(QStringLiteral("txtLenght")), Qt::Key_Return);
        EXPECT_EQ(changes(), before);
        EXPECT_EQ(d.Caption(), QStringLiteral("Lunghezza tubazioni"));
    });
    Windows::Get<frmPipeLenght>().ShowModal();
}
