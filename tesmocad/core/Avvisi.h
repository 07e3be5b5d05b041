// Notices of failures, in the user's words: the text of a message code of the texts database
// with the warning icon, what it is about (a layer, a project, files) on lines of their own.
// The technical detail (the database's or the file system's own words) goes to the log, not
// to the user.
#pragma once

#include <QString>

// Shows the message `code` about `oggetto` (may be empty) with the icon of `stile` (a
// forms::msg icon; the warning icon by default) and logs `dettaglio` (may be empty) under the
// same code. When the texts cannot be read (they may be what failed), the code itself is shown.
void Avviso(const QString& code, const QString& oggetto = {}, const QString& dettaglio = {}, int stile = -1);
// The same for a message already read, with its values in place (`testo`).
void AvvisoTesto(const QString& testo, const QString& dettaglio = {}, int stile = -1);
// Only the log's line of a notice whose text the caller shows itself: `testo` as the user read
// it and `dettaglio` (nothing is logged when it is empty).
void AnnotaAvviso(const QString& testo, const QString& dettaglio);
