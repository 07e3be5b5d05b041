// The program's folder, the application folder every file of the program lies below, named as
// the user started the program. A user may reach an installation through a link of their own
// (a linked folder, a linked program): the folder of the path they started is the one they
// know, whose files the program uses, and the one its messages name; the folder the link leads
// to may be another user's, held by another program.
#pragma once

#include <QString>

// The folder of `argv0` (the path the program was started by), made absolute against the
// working folder, its links kept, when that path leads to `programma` (the running program's
// file, links resolved). Otherwise (a name found through PATH, or a path of another file, as a
// program starting this one may pass) the folder of `programma`.
QString CartellaAvviata(const QString& argv0, const QString& programma);
