// The layer's small dialogs driven as the user drives them, without a display: the unit of the
// layer, nudging and turning a unit with its network lines, switching sheets on and off.
#include "drawing/dialogs/frmMoveArrow.h"
#include "drawing/dialogs/frmShowLayer.h"
#include "drawing/dialogs/frmUM.h"
#include "drawing/layer/tests/layer_fixture.h"

#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsReti.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <array>
#include <functional>

namespace
{

// Clicks a command button through its widget, as the user would. The cast takes the control's
// widget to be a QPushButton.
void press(forms::Form& form, const char* button, int index = -1)
{
    static_cast<QPushButton*>(form(QString::fromLatin1(button), index).widget())->click();
}

// Sends the key press straight to a control's widget, so its key handling runs without the window
// having to be active.
void key(forms::Form& form, const char* control, int code, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(form(QString::fromLatin1(control)).widget(), &event);
}

class LayerDialogTest : public LayerTest
{
  protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Each test works on a new layer named L1.
        layer = &openNewLayer(QStringLiteral("L1"));
    }
    // Finds the live INSERT record of a unit's block on the blocks sheet by the unit's graphic id.
    // Deleted records are skipped, and finding none throws, which fails the test.
    const grvocx::Record& block(const clsIndoorUnit& unit) const
    {
        for (const auto& r : engine->layer(clsGRAVIK::oLayerBlocchi)->records())
            if (!r.deleted && r.id == unit.IDGrafico.toStdString() && r.kind == "INSERT")
                return r;
        throw std::runtime_error("no block");
    }
    clsLayer* layer = nullptr;
};

// A unit index and the size of ten metres that the drawing control should get for it.
struct UnitCase {
    int16_t unit;
    double tenMetres;
};

class LayerDialogUnitTest : public LayerDialogTest, public ::testing::WithParamInterface<UnitCase>
{
};

} // namespace

TEST_P(LayerDialogUnitTest, ChosenUnitGoesToTheLayerAndItsLimitsToTheDrawing)
{
    const UnitCase& c = GetParam();
    // Starting from metres, the test knows which option the dialog must preselect.
    umLayer = 2;
    frmUM& dialog = Windows::Get<frmUM>();
    dialog.Load();
    EXPECT_EQ(dialog(QStringLiteral("optUM"), 2).Value(), 1); // "meter" preselected
    // The caption comes from the translations in the interface language, not from the
    // constructor's English text.
    EXPECT_EQ(dialog(QStringLiteral("optUM"), 2).Caption(), QStringLiteral("metri"));
    // Checking an option writes nothing by itself; only the OK press below does.
    dialog(QStringLiteral("optUM"), c.unit).SetValue(1);
    press(dialog, "cmdConferma");

    EXPECT_EQ(layer->UMSelected, c.unit);
    EXPECT_EQ(umLayer, c.unit);
    EXPECT_FALSE(dialog.IsLoaded());
    const std::array<double, 8> expected{0, 0, 0, c.tenMetres, 1000, 1000, c.tenMetres, 0};
    EXPECT_EQ(frmUM::unitLimits(c.unit), expected);
}

// The name generator calls the instances Unit0, Unit1 and Unit2.
INSTANTIATE_TEST_SUITE_P(, LayerDialogUnitTest,
                         ::testing::Values(UnitCase{0, 10000}, UnitCase{1, 1000}, UnitCase{2, 10}),
                         [](const auto& info) { return "Unit" + std::to_string(info.param.unit); });

TEST_F(LayerDialogTest, ClosingTheUnitDialogChangesNothing)
{
    umLayer = 2;
    frmUM& dialog = Windows::Get<frmUM>();
    dialog.Load();
    dialog(QStringLiteral("optUM"), 0).SetValue(1);
    dialog.Unload();
    // Unloading without OK leaves the new layer's unit at -1 and umLayer at 2, even though option
    // 0 was checked.
    EXPECT_EQ(layer->UMSelected, -1);
    EXPECT_EQ(umLayer, 2);
}

class LayerDialogMoveTest : public LayerDialogTest
{
  protected:
    void SetUp() override
    {
        LayerDialogTest::SetUp();
        buffer->resetBuffer();
        buffer->TipoTerminale = 1;
        buffer->SerialCard = 2;
        moved = &placeUnit(*layer, 0, 0);
        other = &placeUnit(*layer, 5, 0);
        // Queues (5, 0) as the next picked point. With the start at (0, 0), the network runs from
        // the unit to be moved to the other one, 5 long, as the last check of the move test
        // expects.
        points.point(5, 0);
        double x = 0, y = 0;
        layer->CreaReteC_Bus(x, y, QStringLiteral("C-Bus"));
        ASSERT_EQ(layer->nRetiCB(), 1);
        // The point is set back to (0, 0) so that the search selects the unit the dialog will
        // move.
        x = 0, y = 0;
        ASSERT_TRUE(cad().RicercaEntity(x, y, 0, -1));
        dialog = &Windows::Get<frmMoveArrow>();
        // The origin, moved position and angle start at zero, so the centre button's reset can be
        // compared with them.
        dialog->XOrigine = dialog->XMod = 0;
        dialog->YOrigine = dialog->YMod = 0;
        dialog->Gradi = 0;
        dialog->Load();
    }
    // The network's line is the first live record of the C-Bus sheet whose section is E.
    const grvocx::Record& networkLine() const
    {
        for (const auto& r : engine->layer(clsGRAVIK::oLayerC_Bas)->records())
            if (!r.deleted && r.section == "E")
                return r;
        throw std::runtime_error("no network line");
    }

    clsIndoorUnit* moved = nullptr;
    clsIndoorUnit* other = nullptr;
    frmMoveArrow* dialog = nullptr;
};

TEST_F(LayerDialogMoveTest, StepsMoveTheUnitItsBlockAndItsLinesAndTheCentreTakesThemBack)
{
    for (int i = 0; i < 3; ++i)
        press(*dialog, "cmdArrow", 0);
    EXPECT_FLOAT_EQ(moved->Y, 3);
    EXPECT_DOUBLE_EQ(block(*moved).vy1, 3);
    EXPECT_DOUBLE_EQ(networkLine().vy1, 3);
    EXPECT_FLOAT_EQ(layer->reteCB(1).LungRete, 8); // measured again: 5 across, 3 down
    EXPECT_DOUBLE_EQ(dialog->YMod, 3);

    // Each press of rotate 0 adds 15 degrees: two give 30, which the block takes as its angle.
    press(*dialog, "cmdRotate", 0);
    press(*dialog, "cmdRotate", 0);
    EXPECT_DOUBLE_EQ(dialog->Gradi, 30);
    EXPECT_DOUBLE_EQ(block(*moved).rad, 30);

    // Arrow 4, the centre, takes the unit back to its origin and angle 0, with the block and line.
    // The network length returns to 5, and the other unit stays where it was.
    press(*dialog, "cmdArrow", 4);
    EXPECT_FLOAT_EQ(moved->X, 0);
    EXPECT_FLOAT_EQ(moved->Y, 0);
    EXPECT_DOUBLE_EQ(block(*moved).vy1, 0);
    EXPECT_DOUBLE_EQ(block(*moved).rad, 0);
    EXPECT_DOUBLE_EQ(networkLine().vy1, 0);
    EXPECT_DOUBLE_EQ(dialog->Gradi, 0);
    EXPECT_DOUBLE_EQ(dialog->XMod, dialog->XOrigine);
    EXPECT_DOUBLE_EQ(dialog->YMod, dialog->YOrigine);
    EXPECT_FLOAT_EQ(layer->reteCB(1).LungRete, 5);
    EXPECT_FLOAT_EQ(other->X, 5);
}

TEST_F(LayerDialogMoveTest, CtrlArrowStepsAndPlainArrowDoesNothing)
{
    // A plain arrow key is left to the text box; only with Ctrl does it step the unit, here by 1
    // to the left.
    key(*dialog, "txtDelta", Qt::Key_Left, Qt::NoModifier);
    EXPECT_FLOAT_EQ(moved->X, 0);
    key(*dialog, "txtDelta", Qt::Key_Left, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(moved->X, -1);
    EXPECT_DOUBLE_EQ(block(*moved).vx1, -1);
    // Ctrl+Down also works when sent to the OK button, and steps y by -1.
    key(*dialog, "cmdOk", Qt::Key_Down, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(moved->Y, -1);
}

TEST_F(LayerDialogMoveTest, StepThatIsNoNumberIsRefusedWithAMessage)
{
    (*dialog)(QStringLiteral("txtDelta")).SetText(QStringLiteral("abc"));
    press(*dialog, "cmdArrow", 1);
    EXPECT_FLOAT_EQ(moved->X, 0);
    // The refused step moves nothing and shows exactly one message, the translation of code 017. A
    // bad angle adds a second one, NUM15, and leaves Gradi at 0.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("017")));

    (*dialog)(QStringLiteral("txtRotate")).SetText(QStringLiteral("x"));
    press(*dialog, "cmdRotate", 0);
    EXPECT_DOUBLE_EQ(dialog->Gradi, 0);
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[1].prompt, traduzioni->GetMessage(QStringLiteral("NUM15")));
}

TEST_F(LayerDialogTest, LayerDialogShowsTheSheetsAndSwitchesThem)
{
    frmShowLayer& dialog = Windows::Get<frmShowLayer>();
    // The dialog speaks the interface language.
    const struct {
        int16_t language;
        const char* caption;
        const char* header;
        const char* quit;
        std::array<const char*, frmShowLayer::kRows> names;
    } languages[] = {
        {0,
         "Layer",
         "Nome layer:",
         "Esci",
         {"Sfondo", "Blocchi", "Etichette", "Griglia", "C-Bus", "t-LAN", "Locali"}},
        {1,
         "Layers",
         "Layer name:",
         "Quit",
         {"Background", "Blocks", "Labels", "Grid", "C-Bus", "t-LAN", "Rooms"}},
    };
    // The dialog is loaded and unloaded once per language, so its texts are set for each one in
    // turn.
    for (const auto& l : languages) {
        traduzioni->linguaVideo = l.language;
        dialog.Load();
        EXPECT_EQ(dialog.Caption(), QString::fromLatin1(l.caption));
        EXPECT_EQ(dialog(QStringLiteral("Label1")).Caption(), QString::fromLatin1(l.header));
        EXPECT_EQ(dialog(QStringLiteral("cmdEsci")).Caption(), QString::fromLatin1(l.quit));
        for (int row = 0; row < frmShowLayer::kRows; ++row) {
            EXPECT_EQ(dialog(QStringLiteral("lbNameLayer"), row).Caption(),
                      QString::fromLatin1(l.names[static_cast<size_t>(row)]))
                << row;
            // Row 0, the background, is expected unchecked on a new layer. Every other row mirrors
            // the visibility of the adapter's sheet with the same index.
            EXPECT_EQ(dialog(QStringLiteral("chkLayer"), row).Value(),
                      row == 0 ? 0 : cad().oLayerVisible(row))
                << row;
        }
        dialog.Unload();
    }
    traduzioni->linguaVideo = 0;
    dialog.Load();

    auto click = [&](int row) {
        static_cast<QCheckBox*>(dialog(QStringLiteral("chkLayer"), row).widget())->click();
    };
    // Row 3, the grid (sheet UT), starts visible; one click hides it both in the sheet table and
    // in the engine.
    ASSERT_EQ(dialog(QStringLiteral("chkLayer"), 3).Value(), 1);
    click(3); // "UT" off
    EXPECT_EQ(cad().oLayerVisible(3), 0);
    EXPECT_FALSE(engine->IsNamedLayerVisible("UT"));
    // Clicking row 0 turns the background on, setting BackGroundVisible to 1.
    click(0);
    EXPECT_EQ(layer->BackGroundVisible, 1);

    // After reloading, the boxes show the stored switches, since the dialog keeps none of its own.
    dialog.Unload();
    dialog.Load();
    EXPECT_EQ(dialog(QStringLiteral("chkLayer"), 3).Value(), 0);
    EXPECT_EQ(dialog(QStringLiteral("chkLayer"), 0).Value(), 1);
    click(0);
    EXPECT_EQ(layer->BackGroundVisible, 0);
}

// The layers window has its own way out, for a desktop that draws no close box: "Quit" and
// Escape close it, and what was switched before holds.
TEST_F(LayerDialogTest, LayerDialogClosesByQuitOrEscapeKeepingItsSwitches)
{
    const struct {
        const char* way;
        std::function<void(forms::Form&)> close;
    } ways[] = {
        {"Quit", [](forms::Form& w) { press(w, "cmdEsci"); }},
        {"Escape",
         [](forms::Form& w) {
             w.activateWindow();
             // Escape goes through the active window, so the test waits for activation before
             // sending the key.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
             QTest::keyClick(w(QStringLiteral("chkLayer"), 3).widget(), Qt::Key_Escape);
         }},
    };
    // Each way of closing runs inside a modal show. The handler registered for frmShowLayer clicks
    // row 3, closes the window, and records whether it ended both unloaded and hidden.
    for (const auto& c : ways) {
        SCOPED_TRACE(c.way);
        // The value is read before the window opens, so the check after it closes shows that the
        // click held, whichever value it started with.
        const int16_t before = cad().oLayerVisible(3);
        bool closed = false;
        modals.On(QStringLiteral("frmShowLayer"), [&](forms::Form& w) {
            static_cast<QCheckBox*>(w(QStringLiteral("chkLayer"), 3).widget())->click();
            c.close(w);
            closed = !w.IsLoaded() && !w.isVisible();
        });
        // ShowModal returns once the handler has closed the window.
        Windows::Get<frmShowLayer>().ShowModal();
        EXPECT_TRUE(closed);
        EXPECT_EQ(cad().oLayerVisible(3), before == 1 ? 0 : 1) << "the switch holds";
    }
}
