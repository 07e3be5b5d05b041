/*
 * Gives a message by code: translated when the service exists, else the Italian text or the code.
 */
#include "output/printing/PlanPrintMessages.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"

QString planPrintMessage(const QString& code, const QString& italian)
{
    if (traduzioni)
        return traduzioni->GetMessage(code);
    return italian.isEmpty() ? code : italian;
}
