#include "plan/dialogs/ErroreDati.h"

#include "core/clsTraduzioni.h"
#include "forms/dialogs.h"

void mostraErroreDati(const std::exception& error, int style)
{
    forms::MsgBox(QString::fromUtf8(error.what()), style, clsTraduzioni::ApplicationTitle());
}
