// One program at a time per data: a lock file in each folder the program writes (the application
// folder, its projects folder and its archives folder), held while the program runs, so that a
// second program cannot delete or change what the first one has open. Each lock lies in the
// folder where the files really are: two application folders whose projects folder is one (a
// symbolic link, a shared mount) take the same lock there, and the second is kept out. Each
// database in those folders is locked as well, on the file itself: a database shared alone (a
// symbolic or hard link to it) keeps the second program out the same way. A lock
// file left behind by a program that was killed is taken over, whoever's it was: its process is
// gone, and only a lock held by a live program keeps another one out.
#pragma once

#include <QString>
#include <QStringList>

enum class EsitoBlocco {
    Preso,      // this process holds the lock of every folder (it may have held them already)
    Tenuto,     // another running program holds one of them: nothing is held
    Impossibile // no lock can be made in one of them (it cannot be written): the others are held
};

// The folders below the application folder that the program writes, besides the folder itself.
QStringList CartelleScritte();

// Takes the locks of the application folder `folder` and of each of CartelleScritte() below it
// that exists and this user can write (one this user cannot write holds nothing this program
// writes), for this process; `motivo` receives the system's reason when the result is
// Impossibile.
EsitoBlocco BloccaCartella(const QString& folder, QString* motivo = nullptr);
// Leaves the locks taken, if any.
void SbloccaCartella();
