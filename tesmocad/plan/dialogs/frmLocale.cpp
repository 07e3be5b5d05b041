/*
 * Builds and runs the room dialog on the current room of the building's current layer. The
 * constructor lays out the controls and wires the buttons. OnLoad fills the boxes from the room,
 * or unloads at once if there is no room. OK passes the texts to confermaLocale, which checks and
 * saves them; a duplicate code or a database error is reported and the dialog stays open.
 * esitoDialogo carries the result, and it becomes "Conferma" only after a successful save.
 */
#include "plan/dialogs/frmLocale.h"

#include "core/AppPaths.h"
#include "core/CaptionedControls.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/layers/CodiceMaiuscolo.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "plan/clsLocale.h"
#include "plan/dialogs/ConfermaLocale.h"
#include "plan/dialogs/ErroreDati.h"

#include <QLineEdit>

#include <algorithm>

using forms::ControlKind;

namespace
{

// What a user may type; a room's columns hold longer texts (a drawn room's key, an imported
// room), which the boxes show and keep whole.
constexpr int kCaratteriCodice = 5;
constexpr int kCaratteriDescrizione = 50;

// Raises the box's maximum length to at least the text's length before setting the text. QLineEdit
// cuts text longer than its maximum, so without this a stored 8-character code would show as 5
// characters.
void mostraIntero(forms::Control& box, const QString& testo, int caratteri)
{
    auto* edit = static_cast<QLineEdit*>(box.widget());
    edit->setMaxLength(std::max(caratteri, int(testo.size())));
    box.SetText(testo);
}

// Null when there is no building, no current layer, or no current room on that layer.
clsLocale* currentRoom()
{
    clsLayer* layer = edificio ? edificio->curLayer : nullptr;
    return layer ? layer->curLocale : nullptr;
}

} // namespace

frmLocale::frmLocale() : forms::Form(QStringLiteral("frmLocale"), 6720, 3240)
{
    SetCaption(QStringLiteral("Room data"));
    forms::Control& logo = Add(ControlKind::PictureBox, QStringLiteral("PicLogo"));
    logo.Move(240, 240, 1440, 1440);

    addCaptionLabel(*this, QStringLiteral("lbDescr"), 0, QStringLiteral("Room code"), "d0", 1920, 240, 4440);
    forms::Control& code = Add(ControlKind::TextBox, QStringLiteral("txtCodLocale"));
    code.Move(1920, 540, 1440, 315);
    static_cast<QLineEdit*>(code.widget())->setMaxLength(kCaratteriCodice);
    codiceMaiuscolo(code);

    addCaptionLabel(*this, QStringLiteral("lbDescr"), 1, QStringLiteral("Description"), "d1", 1920, 1020,
                    4440);
    forms::Control& description = Add(ControlKind::TextBox, QStringLiteral("txtDescrLocale"));
    description.Move(1920, 1320, 4440, 315);
    static_cast<QLineEdit*>(description.widget())->setMaxLength(kCaratteriDescrizione);

    forms::Control& help =
        addCommandButton(*this, QStringLiteral("Command1"), -1, QStringLiteral("?"), "", 240, 2400, 495);
    forms::Control& ok = addCommandButton(*this, QStringLiteral("cmdConferma"), -1, QStringLiteral("OK"),
                                          "d11", 3240, 2400, 1440);
    forms::Control& quit = addCommandButton(*this, QStringLiteral("cmdAnnulla"), -1, QStringLiteral("Quit"),
                                            "d12", 4920, 2400, 1440);
    connect(&ok, &forms::Control::Click, this, [this] { cmdConferma_Click(); });
    connect(&quit, &forms::Control::Click, this, [this] { cmdAnnulla_Click(); });
    connect(&help, &forms::Control::Click, this, [] { ApriGuida(); });
}

void frmLocale::OnLoad()
{
    // Whatever closes the dialog other than OK leaves "Annulla", the close box included.
    esitoDialogo = QStringLiteral("Annulla");
    // The room is looked up again when OK is pressed, not kept from here.
    const clsLocale* room = currentRoom();
    if (!room) {
        Unload();
        return;
    }
    if (traduzioni)
        traduzioni->Traduzioni(*this);
    mostraIntero((*this)(QStringLiteral("txtCodLocale")), room->codLocale, kCaratteriCodice);
    mostraIntero((*this)(QStringLiteral("txtDescrLocale")), room->Descrizione, kCaratteriDescrizione);
    (*this)(QStringLiteral("PicLogo"))
        .LoadPicture(AppPath(percorsoApp, QStringLiteral("Immagini\\Locali_02.bmp")));
}

void frmLocale::cmdConferma_Click()
{
    clsLocale* room = currentRoom();
    if (!room)
        return;
    // For "add" the previous code is empty, so any non-empty code is checked for duplicates. For
    // an update the room's own code is passed, so leaving the code unchanged skips the check.
    const QString previousCode = tipoOperazione == QLatin1String("add") ? QString() : room->codLocale;
    try {
        if (confermaLocale(
                *edificio->curLayer, *room, previousCode, (*this)(QStringLiteral("txtCodLocale")).Text(),
                (*this)(QStringLiteral("txtDescrLocale")).Text()) == EsitoLocale::CodiceEsistente) {
            // On a duplicate the dialog stays open with the typed texts, so the user can choose
            // another code.
            traduzioni->SendMessage(QStringLiteral("018"), forms::msg::Exclamation);
            return;
        }
    } catch (const dao::Error& e) {
        mostraErroreDati(codici_dati::localeNonSalvato, e, forms::msg::Critical,
                         (*this)(QStringLiteral("txtCodLocale")).Text());
        return;
    }
    esitoDialogo = QStringLiteral("Conferma");
    Unload();
}

void frmLocale::cmdAnnulla_Click()
{
    // Same result as closing the window, which OnLoad already set.
    esitoDialogo = QStringLiteral("Annulla");
    Unload();
}
