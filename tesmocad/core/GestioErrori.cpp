/*
 * Shows a fatal error in a critical box and then runs the terminator, which by default exits at
 * once with failure, without unwinding.
 */
#include "core/GestioErrori.h"

#include "forms/dialogs.h"

#include <cstdlib>

namespace
{

constexpr int kDialogCancelled = 32755;

std::function<void()>& terminator()
{
    static std::function<void()> terminate = [] { std::_Exit(EXIT_FAILURE); };
    return terminate;
}

} // namespace

void SetErrorTerminator(std::function<void()> terminate)
{
    // An empty function restores the default exit, so the terminator called after a report is
    // never empty.
    terminator() = terminate ? std::move(terminate) : [] { std::_Exit(EXIT_FAILURE); };
}

void MostraErrore(int number, const QString& description)
{
    if (number == 0 || number == kDialogCancelled)
        return;
    forms::MsgBox(QStringLiteral("Errore %1: %2").arg(number).arg(description), forms::msg::Critical,
                  QStringLiteral("Meridano"));
    terminator()();
}
