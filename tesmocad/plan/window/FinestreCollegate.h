// The windows of the other parts of the program that the plan window opens: the unit, room and
// network dialogs, the network check report, the pipe lengths, the wiring window, the printed
// report and the plan print dialog. Each is shown modally; the dialogs leave their result in the
// global buffer and esitoDialogo, which the plan window reads afterwards.
// The data dialogs start from "Annulla", so that a dialog that does not open leaves no stale
// "Conferma" behind.
#pragma once

#include <QString>

namespace FinestreCollegate
{

// Indoor-unit dialog frmUI.
void mostraUI();
// Super-master dialog frmUE; tipoOperazione "add" or "update".
void mostraUE(const QString& tipoOperazione);
// Room dialog frmLocale; tipoOperazione "add" or "update". With `mostra` false the dialog only
// gets the operation (Rooms > Draw).
void mostraLocale(const QString& tipoOperazione, bool mostra = true);
// Network information boxes for the layer's current C-Bus / t-LAN network.
void mostraRetiCB();
void mostraRetiTL();
// The report of the last network check of the current layer.
void mostraRepControllo();
// Pipe lengths of the current layer.
void mostraPipeLenght();
// The wiring diagram of one layer of a project.
void mostraWiring(const QString& progetto, const QString& layer);
// The printed report of one layer: the bill of materials is built, then shown.
void mostraReport(const QString& progetto, const QString& layer);
// The plan print dialog (the caller whitens the drawing around it).
void mostraStampaPianta();

} // namespace FinestreCollegate
