// The room dialog played as the plan window opens it: on the current room, with "update" or
// "add", the user typing into its boxes and pressing OK or Quit.
#include "plan/dialogs/frmLocale.h"
#include "plan/dialogs/tests/dialog_fixture.h"

#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "forms/dialogs.h"

using namespace dialog_test;

namespace
{

// Two saved rooms, CUC and UFF, so a code clash and an untouched neighbour can both be checked.
class RoomDialogTest : public PlanDialogTest
{
  protected:
    void SetUp() override
    {
        PlanDialogTest::SetUp();
        // drawRoom makes each new room current. Its code and description are set before saveLocale
        // writes its row.
        kitchen = &drawRoom(0, 0);
        kitchen->codLocale = QStringLiteral("CUC");
        kitchen->Descrizione = QStringLiteral("Cucina");
        kitchen->saveLocale();
        // Drawn from x 20, to the right of the kitchen's 10-wide rectangle.
        office = &drawRoom(20, 0);
        office->codLocale = QStringLiteral("UFF");
        office->Descrizione = QStringLiteral("Ufficio");
        office->saveLocale();
    }

    // Opens the dialog on `room` as the plan window does and lets `user` play it.
    void openOn(clsLocale* room, const QString& operation, const std::function<void(frmLocale&)>& user)
    {
        // The dialog works on the layer's current room. nullptr tests how it refuses to open.
        layer->curLocale = room;
        frmLocale& dialog = Windows::Get<frmLocale>();
        dialog.tipoOperazione = operation;
        // The handler runs the user's moves while ShowModal waits. `dialog` is the same window
        // ShowModal shows.
        modals.On(QStringLiteral("frmLocale"), [&](forms::Form&) { user(dialog); });
        // Set beforehand, so an "Annulla" afterwards can only come from this dialog.
        esitoDialogo = QStringLiteral("Conferma"); // left by an earlier dialog
        dialog.ShowModal();
    }
    // Empties the box, then sends the text as key presses, so it goes through the box's own key
    // handling rather than SetText.
    static void retype(forms::Control& box, const QString& text)
    {
        box.SetText(QString());
        type(box, text);
    }

    clsLocale* kitchen = nullptr;
    clsLocale* office = nullptr;
};

} // namespace

// Three updates of the kitchen. Example: "cuc2" and " Cucina 2 " are stored as "CUC2" and "Cucina
// 2": the code is upper-cased and the description trimmed.
TEST_F(RoomDialogTest, ShowsTheRoomAndStoresCodeAndDescriptionOnceWithTheFinalCode)
{
    struct Case {
        const char* what;
        QString code, description;
        QString storedCode, storedDescription;
    };
    const Case cases[] = {
        {"description only", "CUC", "Cucina grande", "CUC", "Cucina grande"},
        {"new code typed in lower case", "cuc2", " Cucina 2 ", "CUC2", "Cucina 2"},
        // An emptied description takes the final code, not the one the room had before.
        {"new code, description emptied", "K1", "", "K1", "K1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shownCode, shownDescription;
        openOn(kitchen, QStringLiteral("update"), [&](frmLocale& d) {
            // Read before retyping: the dialog must open with the room's stored code and
            // description filled in.
            shownCode = d(QStringLiteral("txtCodLocale")).Text();
            shownDescription = d(QStringLiteral("txtDescrLocale")).Text();
            retype(d(QStringLiteral("txtCodLocale")), c.code);
            d(QStringLiteral("txtDescrLocale")).SetText(c.description);
            press(d, "cmdConferma");
            // OK with valid data closes the dialog.
            EXPECT_FALSE(d.IsLoaded());
        });
        EXPECT_EQ(esitoDialogo, QStringLiteral("Conferma"));
        EXPECT_EQ(kitchen->codLocale, c.storedCode);
        EXPECT_EQ(kitchen->Descrizione, c.storedDescription);
        // The database row must match the object, not only the fields in memory.
        EXPECT_EQ(roomRow(*kitchen), std::pair(c.storedCode, c.storedDescription));
        EXPECT_FALSE(shownCode.isEmpty());
        EXPECT_FALSE(shownDescription.isEmpty());
    }
    // After three updates there are still two rows for P1 and L1, so an update writes the room's
    // row in place.
    EXPECT_EQ(rows(QStringLiteral("Locali"), QStringLiteral("P1"), QStringLiteral("L1")), 2);
    EXPECT_TRUE(messages.Shown().empty());
}

// A room holds what its columns take: a drawn room's code is its drawing's key, and a
// description may be longer than the dialog lets a user type. OK on the untouched boxes
// keeps both whole.
TEST_F(RoomDialogTest, OkOnUntouchedBoxesKeepsTheStoredCodeAndDescriptionWhole)
{
    // A third room, right of the other two. Its code comes from its drawing, not from the dialog.
    clsLocale& drawn = drawRoom(40, 0);
    ASSERT_FALSE(drawn.codLocale.isEmpty()); // saved with its drawing's key
    const struct {
        const char* what;
        QString code, description;
    } cases[] = {
        {"a drawn room's own code", drawn.codLocale, drawn.Descrizione},
        {"a code of the column's length", QString(50, QLatin1Char('C')), QStringLiteral("Sala")},
        {"a description of the column's length", QStringLiteral("SALA"), QString(255, QLatin1Char('d'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drawn.codLocale = c.code;
        drawn.Descrizione = c.description;
        // Stored directly, bypassing the dialog. This includes the 50-character code and
        // 255-character description the columns hold.
        drawn.saveLocale();
        openOn(&drawn, QStringLiteral("update"), [&](frmLocale& d) { press(d, "cmdConferma"); });
        EXPECT_EQ(esitoDialogo, QStringLiteral("Conferma"));
        EXPECT_EQ(roomRow(drawn), std::pair(c.code, c.description));
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(RoomDialogTest, CodeOfAnotherRoomIsRefusedWithMessage018AndTheRoomsOwnCodeIsNot)
{
    // "uff" upper-cases to the office's code, so the clash is found even in lower case.
    openOn(kitchen, QStringLiteral("update"), [&](frmLocale& d) {
        retype(d(QStringLiteral("txtCodLocale")), QStringLiteral("uff"));
        d(QStringLiteral("txtDescrLocale")).SetText(QStringLiteral("Altro"));
        press(d, "cmdConferma");
        EXPECT_TRUE(d.IsLoaded()); // the user may correct the code
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].style, forms::msg::Exclamation);
        EXPECT_TRUE(messages.Shown()[0].title.endsWith(QStringLiteral("018")));
        // A refused code leaves the room's fields as they were.
        EXPECT_EQ(kitchen->codLocale, QStringLiteral("CUC"));
        EXPECT_EQ(kitchen->Descrizione, QStringLiteral("Cucina"));

        // The room's own code is no clash, so OK now closes.
        retype(d(QStringLiteral("txtCodLocale")), QStringLiteral("CUC"));
        press(d, "cmdConferma");
        EXPECT_FALSE(d.IsLoaded());
    });
    // Still the one message: the second OK showed none.
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(roomRow(*kitchen), std::pair(QStringLiteral("CUC"), QStringLiteral("Altro")));
    EXPECT_EQ(roomRow(*office), std::pair(QStringLiteral("UFF"), QStringLiteral("Ufficio")));
}

TEST_F(RoomDialogTest, QuitAndTheCloseBoxLeaveTheRoomAsItWas)
{
    // Quit and the close box must both cancel.
    for (bool closeBox : {false, true}) {
        openOn(kitchen, QStringLiteral("update"), [&](frmLocale& d) {
            retype(d(QStringLiteral("txtCodLocale")), QStringLiteral("XX"));
            d(QStringLiteral("txtDescrLocale")).SetText(QStringLiteral("Nothing"));
            if (closeBox)
                d.close();
            else
                press(d, "cmdAnnulla");
        });
        EXPECT_EQ(esitoDialogo, QStringLiteral("Annulla"));
        EXPECT_EQ(kitchen->codLocale, QStringLiteral("CUC"));
        EXPECT_EQ(kitchen->Descrizione, QStringLiteral("Cucina"));
        EXPECT_EQ(roomRow(*kitchen), std::pair(QStringLiteral("CUC"), QStringLiteral("Cucina")));
    }
}

TEST_F(RoomDialogTest, WithoutACurrentRoomTheDialogIsRefusedQuietly)
{
    // Opening with no room fails the test from inside the handler.
    openOn(nullptr, QStringLiteral("add"), [](frmLocale&) { FAIL() << "the dialog opened"; });
    // The dialog must never reach modals, not merely close at once.
    EXPECT_FALSE(modals.Ran().contains(QStringLiteral("frmLocale"), Qt::CaseInsensitive));
    EXPECT_FALSE(Windows::Get<frmLocale>().IsLoaded());
    EXPECT_EQ(esitoDialogo, QStringLiteral("Annulla"));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(RoomDialogTest, AFailedWriteIsShownAndLeavesTheRoomAsItWas)
{
    // With Locali dropped, the write on OK fails.
    db().Execute(QStringLiteral("DROP TABLE Locali"));
    openOn(kitchen, QStringLiteral("update"), [&](frmLocale& d) {
        retype(d(QStringLiteral("txtCodLocale")), QStringLiteral("NEW"));
        d(QStringLiteral("txtDescrLocale")).SetText(QString());
        press(d, "cmdConferma");
        EXPECT_TRUE(d.IsLoaded());
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].style, forms::msg::Critical);
        press(d, "cmdAnnulla");
    });
    EXPECT_EQ(esitoDialogo, QStringLiteral("Annulla"));
    EXPECT_EQ(kitchen->codLocale, QStringLiteral("CUC"));
    EXPECT_EQ(kitchen->Descrizione, QStringLiteral("Cucina"));
}

TEST_F(RoomDialogTest, TextsFollowTheLanguageAndThePictureIsShown)
{
    // 0 is Italian, 1 English.
    for (int16_t language : {0, 1}) {
        traduzioni->linguaVideo = language;
        QString caption, codeLabel;
        bool picture = false;
        openOn(office, QStringLiteral("update"), [&](frmLocale& d) {
            caption = d.Caption();
            // Entry 0 of the lbDescr array is the code's label.
            codeLabel = d(QStringLiteral("lbDescr"), 0).Caption();
            picture = !d(QStringLiteral("PicLogo")).Picture().isNull();
            press(d, "cmdAnnulla");
        });
        EXPECT_EQ(caption, language == 0 ? QStringLiteral("Dati locale") : QStringLiteral("Room data"));
        EXPECT_EQ(codeLabel, language == 0 ? QStringLiteral("Codice locale") : QStringLiteral("Room code"));
        EXPECT_TRUE(picture);
    }
}
