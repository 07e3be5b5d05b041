// Drawing files left by a layer copy, a project copy or an import that was cut short (the
// program killed before its rows were committed): "L0000012_Blocchi.dbf.copia",
// "L0000012~import_Blocchi.dbf". No layer is named by them, so they are removed when the
// program starts, holding the folder's lock (no other program can be copying then).
#pragma once

#include <QString>
#include <QStringList>

// Removes the left-over files of the folder `progetti` (the project folder); returns those
// that could not be removed. Files of any other name are left alone.
QStringList RimuoviCopieInterrotte(const QString& progetti);
