#include "core/CasellaNumerica.h"

#include "core/NumeroDigitato.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/control.h"
#include "forms/dialogs.h"

#include <QWidget>

#include <algorithm>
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
    if (limiti.cifre >= 0) {
        // The whole part's digits leave the rest of the digits to the decimal places.
        int intere = 0;
        for (double resto = std::trunc(std::abs(*numero)); resto >= 1; resto = std::trunc(resto / 10))
            ++intere;
        const double scala = std::pow(10.0, std::max(0, limiti.cifre - intere));
        if (std::nearbyint(*numero * scala) / scala != *numero)
            return std::nullopt;
    }
    if (limiti.singolo && decimalOfSingle(static_cast<float>(*numero)) != *numero)
        return std::nullopt;
    return numero;
}

namespace
{

// The text a box was given by mostraSingolo and the single it stands for.
const char* const kTestoMostrato = "tesmocadTestoMostrato";
const char* const kSingoloMostrato = "tesmocadSingoloMostrato";

} // namespace

void mostraSingolo(forms::Control& box, float value)
{
    const QString testo = formatUserSingle(value);
    box.SetText(testo);
    if (QWidget* w = box.widget()) {
        w->setProperty(kTestoMostrato, testo);
        w->setProperty(kSingoloMostrato, double(value));
    }
}

std::optional<double> numeroInCasella(const forms::Control& box, const LimitiCasella& limiti)
{
    const QString testo = box.Text();
    if (const QWidget* w = box.widget();
        w && !testo.isEmpty() && w->property(kTestoMostrato).toString() == testo) {
        const double mostrato = w->property(kSingoloMostrato).toDouble();
        if (mostrato >= limiti.minimo && mostrato <= limiti.massimo)
            return mostrato;
    }
    return numeroNeiLimiti(testo, limiti);
}

std::optional<double> leggiCasella(forms::Control& box, const LimitiCasella& limiti, const QString& codice)
{
    const std::optional<double> numero = numeroInCasella(box, limiti);
    if (numero)
        return numero;
    if (traduzioni)
        traduzioni->SendMessage(codice, forms::msg::Exclamation);
    if (box.widget() && box.Visible() && box.Enabled())
        box.widget()->setFocus();
    return std::nullopt;
}
