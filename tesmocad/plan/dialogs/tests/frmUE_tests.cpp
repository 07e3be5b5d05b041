// The super-master dialog opened as the plan window opens it, its type and catalogue entry
// chosen through its lists.
#include "plan/dialogs/frmUE.h"
#include "plan/dialogs/tests/dialog_fixture.h"

#include "core/modPrincipale.h"
#include "forms/dialogs.h"
#include "plan/clsBuffer.h"
#include "plan/clsIndoorUnit.h"

using namespace dialog_test;

namespace
{

// Drives frmUE the way the plan window does, on top of PlanDialogTest's buffer, layer, scripted
// modals and message recorder.
class SuperMasterDialogTest : public PlanDialogTest
{
  protected:
    // Empties the buffer and sets layer->curui (nullptr for a new super master, a placed unit to
    // edit it) before showing the dialog. `user` runs while the dialog is modal under the name
    // "frmUE", so it must end by pressing a button that unloads the dialog, or ShowModal does not
    // return.
    void open(clsIndoorUnit* unit, const std::function<void(frmUE&)>& user)
    {
        buffer->resetBuffer();
        layer->curui = unit;
        frmUE& dialog = Windows::Get<frmUE>();
        modals.On(QStringLiteral("frmUE"), [&](forms::Form&) { user(dialog); });
        // Presetting "Conferma" means a later check for "Annulla" can only pass if this dialog
        // wrote it.
        esitoDialogo = QStringLiteral("Conferma"); // left by an earlier dialog
        dialog.ShowModal();
    }
    // Reads a control's Text by name; calls for single controls such as txtPrezzo keep the default
    // -1, while array controls such as txtopt pass their index.
    static QString text(frmUE& d, const char* name, int index = -1)
    {
        return d(QString::fromLatin1(name), index).Text();
    }
    // A super master of type `type` with code `code` placed at (x, y) through the buffer.
    clsIndoorUnit& placeSuperMaster(int16_t type, const QString& code, double x, double y)
    {
        // Resetting first means only the fields set here, plus the fields a reset keeps, reach
        // addUI.
        buffer->resetBuffer();
        buffer->SuperMaster = type;
        buffer->TipoTerminale = 5;
        buffer->CodComponente = code;
        // A note and a price that no catalogue entry gives, so the editing test can tell stored
        // data from catalogue data.
        buffer->C1 = QStringLiteral("own note");
        buffer->Prezzo = 999;
        // The new unit is read back through layer->curui, so this relies on addUI leaving it
        // pointing at the unit it placed.
        EXPECT_TRUE(layer->addUI(x, y, *buffer, QStringLiteral("add"), 0));
        return *layer->curui;
    }
};

// For one super-master type: the codes its code list must show, and the note in txtopt(2) and the
// price that choosing its second entry gives.
struct TypeCase {
    int16_t type;
    QStringList codes;
    QString secondNote;
    float secondPrice;
};

} // namespace

TEST_F(SuperMasterDialogTest, EachTypeListsItsCatalogueAndTheChosenEntryFillsNotesAndPrice)
{
    // Types 0 to 3, one per entry of the four-entry type list.
    const TypeCase cases[] = {
        {0, {"SMCH-100", "SMCH-200"}, "Fino a 200 unità / Up to 200 units", 690},
        {1, {"SMCA-050", "SMCA-150", "SMCA-150T"}, "Fino a 150 unità / Up to 150 units", 520},
        {2, {"SMPC-SW", "SMPC-WEB"}, "Protocollo Mod-Bus / Mod-Bus protocol", 1640},
        {3, {"SMMA-8", "SMMA-16"}, "Sedici ingressi / Sixteen inputs", 320},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        // nullptr opens the dialog for a new super master, with no type chosen yet (index -1
        // below).
        open(nullptr, [&](frmUE& d) {
            EXPECT_EQ(combo(d, "cmbSuperMaster").count(), 4);
            EXPECT_EQ(combo(d, "cmbSuperMaster").currentIndex(), -1);
            // Another type first: only the last type's entries stay in the list.
            choose(combo(d, "cmbSuperMaster"), (c.type + 1) % 4);
            // For example, with type 3 the loop first picks (3 + 1) % 4 = 0, then 3; the code list
            // must then hold only type 3's two codes.
            choose(combo(d, "cmbSuperMaster"), c.type);
            EXPECT_EQ(entries(combo(d, "cmbCodice")), c.codes);
            // Choosing a type selects its first catalogue entry.
            EXPECT_EQ(combo(d, "cmbCodice").currentIndex(), 0);
            // The first entry's price is kept so the next check can prove that picking entry 1
            // changes it.
            const QString firstPrice = text(d, "txtPrezzo");
            choose(combo(d, "cmbCodice"), 1);
            EXPECT_EQ(text(d, "txtopt", 2), c.secondNote);
            EXPECT_NE(text(d, "txtPrezzo"), firstPrice);
            // " sm9 " is typed with spaces and in lower case; the buffer ends up with "SM9", so
            // the code is trimmed and upper-cased on OK.
            type(d(QStringLiteral("txtcodUE")), QStringLiteral(" sm9 "));
            press(d, "cmdConferma");
        });
        EXPECT_EQ(esitoDialogo, QStringLiteral("Conferma"));
        // After OK the buffer holds the chosen type, the second entry's note in C2 and its
        // catalogue price, with SV 0.
        EXPECT_EQ(buffer->SuperMaster, c.type);
        EXPECT_EQ(buffer->TipoTerminale, 5);
        EXPECT_EQ(buffer->CodComponente, QStringLiteral("SM9"));
        EXPECT_EQ(buffer->C2, c.secondNote);
        EXPECT_FLOAT_EQ(buffer->Prezzo, c.secondPrice);
        EXPECT_EQ(buffer->SV, 0);
    }
    // None of the four rounds showed a message.
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(SuperMasterDialogTest, OkIsRefusedWithoutATypeOrWithTheCodeOfAnotherSuperMaster)
{
    // A stored super master whose code SM1 the second OK collides with.
    placeSuperMaster(0, QStringLiteral("SM1"), 0, 0);
    open(nullptr, [&](frmUE& d) {
        // With no type chosen, OK shows one message whose title ends in UE01.
        press(d, "cmdConferma"); // no type chosen
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_TRUE(messages.Shown()[0].title.endsWith(QStringLiteral("UE01")));
        choose(combo(d, "cmbSuperMaster"), 2);
        // Typed in lower case, "sm1" still matches the stored "SM1", so the duplicate test
        // compares after upper-casing.
        type(d(QStringLiteral("txtcodUE")), QStringLiteral("sm1"));
        press(d, "cmdConferma");
        ASSERT_EQ(messages.Shown().size(), 2u);
        EXPECT_TRUE(messages.Shown()[1].title.endsWith(QStringLiteral("006")));
        EXPECT_EQ(messages.Shown()[1].style, forms::msg::Exclamation);
        // After the duplicate message the dialog stays loaded, so the user can change the code.
        EXPECT_TRUE(d.IsLoaded());
        d(QStringLiteral("txtcodUE")).SetText(QString()); // an empty code is never a duplicate
        press(d, "cmdConferma");
        // With a type and an empty code, OK unloads the dialog and shows no third message.
        EXPECT_FALSE(d.IsLoaded());
    });
    EXPECT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(buffer->SuperMaster, 2);
    EXPECT_EQ(buffer->CodComponente, QString());
}

TEST_F(SuperMasterDialogTest, EditingShowsTheStoredDataAndKeepsThemUnlessAnEntryIsPicked)
{
    // Two saved super masters of type 1: SM1 is edited, and SM2 is a real unit that a check of
    // other units' codes could find.
    clsIndoorUnit& unit = placeSuperMaster(1, QStringLiteral("SM1"), 0, 0);
    placeSuperMaster(1, QStringLiteral("SM2"), 5, 0);
    ASSERT_TRUE(edificio->saveLayer());

    // OK with its own code: no "006", the stored notes and price stay.
    open(&unit, [&](frmUE& d) {
        // The dialog shows the stored code, type 1 with its three catalogue codes, the stored note
        // in txtopt(1) and the stored price 999 rather than a catalogue price.
        EXPECT_EQ(text(d, "txtcodUE"), QStringLiteral("SM1"));
        EXPECT_EQ(combo(d, "cmbSuperMaster").currentIndex(), 1);
        EXPECT_EQ(entries(combo(d, "cmbCodice")).size(), 3);
        EXPECT_EQ(text(d, "txtopt", 1), QStringLiteral("own note"));
        EXPECT_EQ(text(d, "txtPrezzo"), QStringLiteral("999"));
        press(d, "cmdConferma");
    });
    EXPECT_EQ(esitoDialogo, QStringLiteral("Conferma"));
    // The buffer is applied to the unit as the plan window does after the dialog.
    layer->aggiornaUI(*buffer);
    EXPECT_EQ(unit.C1, QStringLiteral("own note"));
    EXPECT_FLOAT_EQ(unit.Prezzo, 999);
    EXPECT_EQ(unit.codUE, QStringLiteral("SM1"));
    EXPECT_EQ(unit.SuperMaster, 1);
    EXPECT_TRUE(messages.Shown().empty());

    // Picking an entry replaces them; Quit after that changes nothing.
    open(&unit, [&](frmUE& d) {
        // Picking the third entry fills txtopt(4) with its note.
        choose(combo(d, "cmbCodice"), 2);
        EXPECT_EQ(text(d, "txtopt", 4), QStringLiteral("Con touch screen / With touch screen"));
        press(d, "cmdAnnulla");
    });
    EXPECT_EQ(esitoDialogo, QStringLiteral("Annulla"));
    // Even after Quit, applying the buffer leaves the stored note C1 as it was.
    layer->aggiornaUI(*buffer);
    EXPECT_EQ(unit.C1, QStringLiteral("own note"));
    open(&unit, [&](frmUE& d) {
        // The same pick confirmed with OK does replace the stored data: note C4 and price 780.
        choose(combo(d, "cmbCodice"), 2);
        press(d, "cmdConferma");
    });
    layer->aggiornaUI(*buffer);
    EXPECT_EQ(unit.C4, QStringLiteral("Con touch screen / With touch screen"));
    EXPECT_FLOAT_EQ(unit.Prezzo, 780);
    EXPECT_EQ(unit.IDLocale, QStringLiteral("-")); // the unit's own room, not the buffer's default
}

TEST_F(SuperMasterDialogTest, QuitLeavesASavedSuperMastersRowAsItWas)
{
    // A saved super master with a room, switches and a probe count of its own; `before` is its
    // stored row.
    clsIndoorUnit& unit = placeSuperMaster(2, QStringLiteral("PC1"), 0, 0);
    unit.IDLocale = QStringLiteral("CUC");
    unit.Bit = QStringLiteral("000000");
    unit.NumeroSonde = 1;
    ASSERT_TRUE(edificio->saveLayer());
    const QStringList before = unitRow(unit);
    ASSERT_FALSE(before.isEmpty());
    // An indoor-unit dialog used just before leaves its data in the buffer.
    buffer->Modello = QStringLiteral("FCW-20");
    buffer->Bit = QStringLiteral("111111");
    buffer->NumeroSonde = 3;
    // Type and code are both changed before Quit, so any of them reaching the row would show.
    open(&unit, [&](frmUE& d) {
        choose(combo(d, "cmbSuperMaster"), 0);
        d(QStringLiteral("txtcodUE")).SetText(QStringLiteral("OTHER"));
        press(d, "cmdAnnulla");
    });
    layer->aggiornaUI(*buffer); // as the plan window does, whatever the result
    ASSERT_TRUE(edificio->saveLayer());
    // The row is unchanged: neither the abandoned changes nor the leftover indoor-unit data were
    // written.
    EXPECT_EQ(unitRow(unit), before);
}

TEST_F(SuperMasterDialogTest, ATypeWithoutEntriesHidesTheCodeListAndKeepsTheTexts)
{
    // Adds a fifth type with no catalogue entries; it appears as index 4 of the type list.
    dao::OpenDatabase(folder->File(QStringLiteral("Archivi/Terminali.mdb")))
        ->Execute(QStringLiteral("INSERT INTO SuperMaster (Descrizione) VALUES ('SM-XX Spare')"));
    open(nullptr, [&](frmUE& d) {
        choose(combo(d, "cmbSuperMaster"), 0);
        // The note type 0's first entry put in txtopt(1).
        const QString note = text(d, "txtopt", 1);
        choose(combo(d, "cmbSuperMaster"), 4);
        // A type without entries hides the code list and leaves the notes shown before untouched.
        EXPECT_FALSE(d(QStringLiteral("cmbCodice")).Visible());
        EXPECT_EQ(text(d, "txtopt", 1), note);
        choose(combo(d, "cmbSuperMaster"), 1);
        // Choosing a type with entries shows the code list again.
        EXPECT_TRUE(d(QStringLiteral("cmbCodice")).Visible());
        press(d, "cmdAnnulla");
    });
}
