// The indoor-unit dialog opened as the plan window opens it (buffer emptied, curui cleared for a
// new unit or set to the picked one), played through its controls.
#include "forms/testing.h"
#include "plan/dialogs/frmUI.h"
#include "plan/dialogs/tests/dialog_fixture.h"

#include "core/modPrincipale.h"
#include "plan/clsBuffer.h"
#include "plan/clsIndoorUnit.h"

#include <QCheckBox>
#include <QFile>
#include <QRadioButton>

using namespace dialog_test;

namespace
{

using forms::testing::click;

// Drives frmUI the way the plan window does, on top of PlanDialogTest's buffer, layer, scripted
// modals and message recorder.
class IndoorUnitDialogTest : public PlanDialogTest
{
  protected:
    // Opens the dialog on `unit` (nullptr: a new unit) as the plan window does.
    void open(clsIndoorUnit* unit, const std::function<void(frmUI&)>& user)
    {
        // As in the super-master tests, `user` runs while the dialog is modal and must end by
        // pressing a button that unloads it.
        buffer->resetBuffer();
        layer->curui = unit;
        frmUI& dialog = Windows::Get<frmUI>();
        modals.On(QStringLiteral("frmUI"), [&](forms::Form&) { user(dialog); });
        esitoDialogo = QStringLiteral("Conferma"); // left by an earlier dialog
        dialog.ShowModal();
    }
    static QString text(frmUI& d, const char* name) { return d(QString::fromLatin1(name)).Text(); }
    // Joins the captions of lbOption(1) to lbOption(6) into a six-character switch string, such as
    // "110110", that is compared directly with Bit.
    static QString digits(frmUI& d)
    {
        QString bit;
        for (int i = 1; i <= 6; ++i)
            bit += d(QStringLiteral("lbOption"), i).Caption();
        return bit;
    }

    // A placed unit with a C-Bus card and data of its own, saved.
    clsIndoorUnit& savedUnit()
    {
        // Every value set below differs from a new unit's defaults, so a changed row would show in
        // unitRow.
        clsIndoorUnit& unit = placeUnit(*layer, 4, 4);
        unit.Modello = QStringLiteral("FCP-40");
        unit.DescFc = QStringLiteral("Floor");
        unit.Pf = 3.8f;
        unit.Ps = 2.8f;
        unit.Pt = 4.6f;
        unit.Bit = QStringLiteral("110110");
        unit.CTB = 1;
        unit.SV = 2;
        unit.RE = 1;
        unit.NumeroSonde = 3; // what the panel gives: probe and two valves
        unit.TipoTerminale = 0;
        unit.IDLocale = QStringLiteral("CUC");
        unit.Gruppo = QStringLiteral("G2");
        unit.Ordine = 7;
        // Gives the unit serial card 2; saving afterwards stores this card with the rest of the
        // unit's data.
        unit.setSchedaSeriale(2, 1);
        EXPECT_TRUE(edificio->saveLayer());
        return unit;
    }
};

} // namespace

TEST_F(IndoorUnitDialogTest, NewUnitOpensWithDefaultsAndAChosenModelFillsItsBoxes)
{
    open(nullptr, [](frmUI& d) {
        // The model list's first entry is FCW-20 and is selected as the dialog opens.
        EXPECT_EQ(entries(combo(d, "cmbTerminali")).value(0), QStringLiteral("FCW-20"));
        EXPECT_EQ(combo(d, "cmbTerminali").currentIndex(), 0);
        // The boxes show the new unit, not the model selected in the list.
        EXPECT_EQ(text(d, "txtModello"), QStringLiteral("-"));
        EXPECT_EQ(text(d, "txtDescrizione"), QStringLiteral("-"));
        EXPECT_EQ(text(d, "txtPf"), QStringLiteral("0"));
        EXPECT_EQ(text(d, "txtGruppo"), QStringLiteral("L1")); // the layer has no description
        EXPECT_EQ(digits(d), QStringLiteral("000000"));
        // For a new unit the first valve option is selected.
        EXPECT_TRUE(d(QStringLiteral("OptValvole"), 0).Value() == 1);

        // Choosing the fourth model, FCP-40, copies its name, powers and description into the
        // boxes.
        choose(combo(d, "cmbTerminali"), 3);
        EXPECT_EQ(text(d, "txtModello"), QStringLiteral("FCP-40"));
        EXPECT_EQ(text(d, "txtPf"), QStringLiteral("3,8")); // as an Italian window reads it back
        EXPECT_EQ(text(d, "txtPs"), QStringLiteral("2,8"));
        EXPECT_EQ(text(d, "txtPt"), QStringLiteral("4,6"));
        EXPECT_TRUE(text(d, "txtDescrizione").contains(QStringLiteral("Floor-standing")));
        // Typed as "cuc", the room code reaches the buffer as "CUC".
        type(d(QStringLiteral("txtIDLocale")), QStringLiteral("cuc"));
        d(QStringLiteral("txtOrdine")).SetText(QStringLiteral("2"));
        press(d, "cmdConferma");
    });
    EXPECT_EQ(esitoDialogo, QStringLiteral("Conferma"));
    EXPECT_EQ(buffer->Modello, QStringLiteral("FCP-40"));
    EXPECT_FLOAT_EQ(buffer->Pf, 3.8f);
    EXPECT_EQ(buffer->codLocale, QStringLiteral("CUC"));
    // A confirmed ordinary unit leaves with block name "TI", SuperMaster -1 and the switches
    // untouched.
    EXPECT_EQ(buffer->NomeBloccoW, QStringLiteral("TI"));
    EXPECT_EQ(buffer->TipoTerminale, 0);
    EXPECT_EQ(buffer->SuperMaster, -1);
    EXPECT_EQ(buffer->Bit, QStringLiteral("000000"));
    EXPECT_EQ(buffer->NumeroSonde, 1);
    EXPECT_EQ(buffer->Ordine, 2);
}

TEST_F(IndoorUnitDialogTest, CoilControlTwoValvesAndSwitch6OffGiveThreeProbes)
{
    open(nullptr, [](frmUI& d) {
        // Turning coil control on disables the no-valve option and moves the choice to one valve.
        click(d, "ChkCTB");
        // "Nessuna Valvola" is forbidden and "Una Valvola" chosen.
        EXPECT_FALSE(d(QStringLiteral("OptValvole"), 0).Enabled());
        EXPECT_EQ(d(QStringLiteral("OptValvole"), 1).Value(), 1);
        // Clicking the disabled no-valve option leaves one valve selected.
        click(d, "OptValvole", 0);
        EXPECT_EQ(d(QStringLiteral("OptValvole"), 1).Value(), 1);
        click(d, "OptValvole", 2);
        click(d, "chkOption", 2);
        // Switch 1 comes from coil control, switch 2 from the click, switch 4 from two valves, and
        // switch 6 stays off: "110100".
        EXPECT_EQ(digits(d), QStringLiteral("110100"));
        press(d, "cmdConferma");
    });
    EXPECT_EQ(buffer->CTB, 1);
    EXPECT_EQ(buffer->SV, 2);
    EXPECT_EQ(buffer->Bit, QStringLiteral("110100"));
    EXPECT_EQ(buffer->NumeroSonde, 3);
}

TEST_F(IndoorUnitDialogTest, DisabledSwitchesFollowCoilControlValvesAndHeater)
{
    open(nullptr, [](frmUI& d) {
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(d(QStringLiteral("chkOption"), i).Enabled(), i == 2 || i == 3 || i == 6) << i;
        auto switchOn = [&](int i) { return d(QStringLiteral("chkOption"), i).Value() == 1; };
        click(d, "chkOption", 1); // disabled: the click does nothing
        EXPECT_FALSE(switchOn(1));
        // Coil control sets switch 1, two valves set switch 4, one valve clears it, the heater
        // (ChkRE) sets switch 5, and coil control off clears switch 1 and re-enables the no-valve
        // option.
        click(d, "ChkCTB");
        EXPECT_TRUE(switchOn(1));
        click(d, "OptValvole", 2);
        EXPECT_TRUE(switchOn(4));
        click(d, "OptValvole", 1);
        EXPECT_FALSE(switchOn(4));
        click(d, "ChkRE");
        EXPECT_TRUE(switchOn(5));
        click(d, "ChkCTB");
        EXPECT_FALSE(switchOn(1));
        EXPECT_TRUE(d(QStringLiteral("OptValvole"), 0).Enabled());
        click(d, "chkOption", 6);
        // Switch 5 from the heater and switch 6 from the click give "000011".
        EXPECT_EQ(digits(d), QStringLiteral("000011"));
        press(d, "cmdConferma");
    });
    EXPECT_EQ(buffer->Bit, QStringLiteral("000011"));
    EXPECT_EQ(buffer->CTB, 0);
    EXPECT_EQ(buffer->RE, 1);
    // SV 1 comes from the one-valve choice made last.
    EXPECT_EQ(buffer->SV, 1);
    EXPECT_EQ(buffer->NumeroSonde, 0);
}

TEST_F(IndoorUnitDialogTest, QuitOrOkWithoutChangesLeavesASavedUnitsRowAsItWas)
{
    clsIndoorUnit& unit = savedUnit();
    const QStringList before = unitRow(unit);
    ASSERT_FALSE(before.isEmpty());
    // Both Quit and OK without changes must leave the stored row as it was.
    for (const char* button : {"cmdAnnulla", "cmdConferma"}) {
        SCOPED_TRACE(button);
        // A super-master dialog used just before leaves its data in the buffer.
        buffer->CodComponente = QStringLiteral("SM1");
        buffer->TipoTerminale = 5;
        open(&unit, [&](frmUI& d) {
            EXPECT_EQ(text(d, "txtModello"), QStringLiteral("FCP-40"));
            EXPECT_EQ(text(d, "txtIDLocale"), QStringLiteral("CUC"));
            // The two-valve option shown comes from the saved SV 2.
            EXPECT_EQ(d(QStringLiteral("OptValvole"), 2).Value(), 1);
            EXPECT_EQ(digits(d), QStringLiteral("110110"));
            press(d, button);
        });
        layer->aggiornaUI(*buffer); // as the plan window does, whatever the result
        ASSERT_TRUE(edificio->saveLayer());
        // The leftover super-master values never reach the row, and OK rewrites it with the same
        // values.
        EXPECT_EQ(unitRow(unit), before);
    }
}

TEST_F(IndoorUnitDialogTest, WithoutModelsTheListIsHiddenAndTheUnitCanStillBeConfirmed)
{
    // Case: label, whether the catalogue file is removed, and how many messages that case shows.
    struct Case {
        const char* what;
        bool removeFile;
        size_t messagesShown;
    };
    const QString catalogue = folder->File(QStringLiteral("Archivi/FCM.mdb"));
    // The order matters: the first case empties the FCM table, the second then deletes the file;
    // only the missing file shows a message.
    for (const Case& c : {Case{"empty catalogue", false, 0}, Case{"no catalogue file", true, 1}}) {
        SCOPED_TRACE(c.what);
        if (c.removeFile)
            ASSERT_TRUE(QFile::remove(catalogue));
        else
            dao::OpenDatabase(catalogue)->Execute(QStringLiteral("DELETE FROM FCM"));
        // Cleared so each case counts only its own messages.
        messages.Clear();
        open(nullptr, [](frmUI& d) {
            // Without models the list is hidden, and a model typed by hand is still confirmed into
            // the buffer.
            EXPECT_FALSE(d(QStringLiteral("cmbTerminali")).Visible());
            d(QStringLiteral("txtModello")).SetText(QStringLiteral("X-1"));
            press(d, "cmdConferma");
        });
        EXPECT_EQ(messages.Shown().size(), c.messagesShown);
        EXPECT_EQ(esitoDialogo, QStringLiteral("Conferma"));
        EXPECT_EQ(buffer->Modello, QStringLiteral("X-1"));
    }
}
