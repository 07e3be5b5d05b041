// Qt's own texts (the Yes and No of message boxes, the folder and file dialogs, the context
// menus of text boxes) in the language chosen on the start page: 0 Italian, 1 English.
#pragma once

#include <cstdint>

// Installs Qt's translations for that language in place of those installed before. True when
// a translation was found and installed (English needs none: Qt's own texts are English).
bool ApplicaLinguaQt(int16_t lingua);
