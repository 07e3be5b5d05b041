// One program at a time per data folder: a lock file in the folder, held while the program
// runs, so that a second program cannot delete or change what the first one has open. A lock
// file left behind by a program that was killed is taken over, whoever's it was: its process
// is gone, and only a lock held by a live program keeps another one out.
#pragma once

#include <QString>

enum class EsitoBlocco {
    Preso,      // this process holds the folder's lock (it may have held it already)
    Tenuto,     // another running program holds it
    Impossibile // no lock can be made in the folder (it cannot be written): nothing is held
};

// Takes the folder's lock for this process; `motivo` receives the system's reason when the
// result is Impossibile.
EsitoBlocco BloccaCartella(const QString& folder, QString* motivo = nullptr);
// Leaves the lock taken, if any.
void SbloccaCartella();
