// One program at a time per data folder: a lock file in the folder, held while the program
// runs, so that a second program cannot delete or change what the first one has open. A lock
// left behind by a program that was killed is taken over: its process is gone.
#pragma once

#include <QString>

// Takes the folder's lock for this process (it keeps a lock it holds already); false when
// another running program holds it.
bool BloccaCartella(const QString& folder);
// Leaves the lock taken, if any.
void SbloccaCartella();
