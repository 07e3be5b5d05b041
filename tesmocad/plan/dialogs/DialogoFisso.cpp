#include "plan/dialogs/DialogoFisso.h"

#include "forms/form.h"

// Gives the form a dialog frame with only a title and close button, then fixes it at its current
// size.
void bordoFisso(forms::Form& form)
{
    form.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    form.setFixedSize(form.size());
}
