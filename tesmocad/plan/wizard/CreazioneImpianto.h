// The plant creation of the browser's WIZARD road, on a new layer that has its row: the
// building's adapter is bound to the plan window's drawing control and message line (the plan
// window itself is never shown), the layer's sheet is opened and the layer loaded, the plant is
// created with the real dialogs while the progress window shows how far it got, the layer is
// saved when the plant passed the network check, and everything is let go again: the sheet is
// closed, the progress window goes, the adapter is unbound. That holds on an error too (the
// error then reaches the caller).
#pragma once

#include <QString>

class clsEdificio;
class clsLayer;

enum class EsitoImpianto {
    Creato,     // the plant passed the check and the layer is saved
    Guasti,     // the check found faults (the user saw the report); nothing saved
    Interrotto, // the run stopped (the user was told); nothing saved
};

// `foglio` is the base path of the layer's drawing files.
EsitoImpianto creaImpianto(clsEdificio& edificio, clsLayer& layer, const QString& foglio);
