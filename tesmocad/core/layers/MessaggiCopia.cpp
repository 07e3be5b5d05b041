/*
 * Each notice hands its fixed message code, and for a failed copy its two texts, to Avviso.
 */
#include "core/layers/MessaggiCopia.h"

#include "core/Avvisi.h"

namespace MessaggiCopia
{

void copiaNonRiuscita(const QString& oggetto, const QString& motivo)
{
    Avviso(QStringLiteral("Avv01"), oggetto, motivo);
}

void nonDisponibile()
{
    Avviso(QStringLiteral("Avv02"));
}

} // namespace MessaggiCopia
