#include "core/CasellaNumerica.h"

#include "core/NumeroDigitato.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/control.h"
#include "forms/dialogs.h"

#include <QWidget>

#include <cmath>

std::optional<double> numeroNeiLimiti(const QString& text, const LimitiCasella& limiti)
{
    if (text.trimmed().isEmpty())
        return limiti.vuoto;
    const std::optional<double> numero = parseUserNumber(text);
    if (!numero || !(*numero >= limiti.minimo && *numero <= limiti.massimo))
        return std::nullopt;
    if (limiti.intero && std::trunc(*numero) != *numero)
        return std::nullopt;
    if (limiti.decimali >= 0) {
        const double scala = std::pow(10.0, limiti.decimali);
        if (std::nearbyint(*numero * scala) / scala != *numero)
            return std::nullopt;
    }
    if (limiti.singolo && decimalOfSingle(static_cast<float>(*numero)) != *numero)
        return std::nullopt;
    return numero;
}

std::optional<double> leggiCasella(forms::Control& box, const LimitiCasella& limiti, const QString& codice)
{
    const std::optional<double> numero = numeroNeiLimiti(box.Text(), limiti);
    if (numero)
        return numero;
    if (traduzioni)
        traduzioni->SendMessage(codice, forms::msg::Exclamation);
    if (box.widget() && box.Visible() && box.Enabled())
        box.widget()->setFocus();
    return std::nullopt;
}
