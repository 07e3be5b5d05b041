#include "core/CasellaNumerica.h"

#include "core/NumeroDigitato.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/control.h"
#include "forms/dialogs.h"

#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{

// A number as its decimal digits, so that what is typed is judged whole: a double would round
// "2,0000000000000001" to 2 and "1000,0000000000000000000001" to 1000.
struct Decimale {
    bool negativo = false;
    QString intere;   // no leading zeros: empty for 0
    QString frazione; // no trailing zeros: empty for a whole number
};

// The digits of a number in C form ("-12.50", "+3", ".5"); none when it is no such text.
std::optional<Decimale> decimaleDi(QStringView c)
{
    Decimale d;
    if (c.startsWith(QLatin1Char('-')) || c.startsWith(QLatin1Char('+'))) {
        d.negativo = c.front() == QLatin1Char('-');
        c = c.mid(1);
    }
    const qsizetype punto = c.indexOf(QLatin1Char('.'));
    QStringView intere = punto < 0 ? c : c.left(punto);
    QStringView frazione = punto < 0 ? QStringView() : c.mid(punto + 1);
    for (QStringView parte : {intere, frazione})
        for (QChar ch : parte)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return std::nullopt;
    while (!intere.isEmpty() && intere.front() == QLatin1Char('0'))
        intere = intere.mid(1);
    while (!frazione.isEmpty() && frazione.back() == QLatin1Char('0'))
        frazione.chop(1);
    d.intere = intere.toString();
    d.frazione = frazione.toString();
    if (d.intere.isEmpty() && d.frazione.isEmpty())
        d.negativo = false; // -0 is 0
    return d;
}

// The decimal a double or single names as the shortest text that reads back as it.
template <typename Number> Decimale decimaleDelNumero(Number value)
{
    char testo[400];
    const std::to_chars_result r =
        std::to_chars(testo, testo + sizeof testo, value, std::chars_format::fixed);
    return *decimaleDi(QString::fromLatin1(testo, r.ptr - testo));
}

// -1, 0 or 1 as `a` is below, equal to or above `b`.
int confronta(const Decimale& a, const Decimale& b)
{
    if (a.negativo != b.negativo)
        return a.negativo ? -1 : 1;
    const int verso = a.negativo ? -1 : 1;
    if (a.intere.size() != b.intere.size())
        return a.intere.size() < b.intere.size() ? -verso : verso;
    if (const int c = a.intere.compare(b.intere); c != 0)
        return c < 0 ? -verso : verso;
    if (const int c = a.frazione.compare(b.frazione); c != 0)
        return c < 0 ? -verso : verso;
    return 0;
}

bool uguale(const Decimale& a, const Decimale& b)
{
    return confronta(a, b) == 0;
}

} // namespace

std::optional<double> numeroNeiLimiti(const QString& text, const LimitiCasella& limiti)
{
    if (text.trimmed().isEmpty())
        return limiti.vuoto;
    const int16_t lingua = traduzioni ? traduzioni->linguaVideo : linguaCorrente;
    const std::optional<double> numero = parseUserNumber(text, lingua);
    const std::optional<QString> cifre = userNumberDigits(text, lingua);
    if (!numero || !cifre)
        return std::nullopt;
    // Limits are judged on the digits typed, not on the double they round to.
    const std::optional<Decimale> digitato = decimaleDi(*cifre);
    if (!digitato || confronta(*digitato, decimaleDelNumero(limiti.minimo)) < 0 ||
        confronta(*digitato, decimaleDelNumero(limiti.massimo)) > 0)
        return std::nullopt;
    if (limiti.intero && !digitato->frazione.isEmpty())
        return std::nullopt;
    if (limiti.decimali >= 0 && digitato->frazione.size() > limiti.decimali)
        return std::nullopt;
    // The whole part's digits leave the rest of the digits to the decimal places.
    if (limiti.cifre >= 0 &&
        digitato->frazione.size() > std::max<qsizetype>(0, limiti.cifre - digitato->intere.size()))
        return std::nullopt;
    // The single kept must name the very decimal typed.
    if (limiti.singolo && !uguale(decimaleDelNumero(static_cast<float>(*numero)), *digitato))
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
