/*
 * Turns the layer's failures and outcomes into warnings shown through Avviso, each by its message
 * code, with layer codes, file names or a reason as arguments. realignmentText builds the summary
 * of a realignment. It gives one line per kind of item that had anything counted, and each line
 * lists the non-zero counts with words that agree with them.
 */
#include "drawing/layer/LayerMessages.h"

#include "core/Avvisi.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"

#include <QStringList>

#include <exception>

namespace LayerMessages
{

void slotsFull(Slots kind)
{
    // The capacities stand in the texts: 2000 units, 50 outdoor units, 2000 networks of each kind.
    static const char* const codes[] = {"Avv03", "Avv04", "Avv05", "Avv06"};
    // The kind's value indexes codes directly, so it must be 0 to 3.
    Avviso(QString::fromLatin1(codes[static_cast<size_t>(kind)]));
}

void saveFailed(const QString& layerCode, const QString& reason)
{
    Avviso(QStringLiteral("Avv07"), layerCode, reason);
}

void drawingNotWritten(const QString& layerCode, const QString& reason)
{
    Avviso(QStringLiteral("Avv18"), layerCode, reason);
}

void filesNotDeleted(const QStringList& files)
{
    Avviso(QStringLiteral("Avv08"), files.join(QLatin1Char('\n')));
}

void deleteFailed(bool project, const QString& code, const QString& reason)
{
    // Uses Avv10 when the code is a project's and Avv09 when it is a layer's.
    Avviso(project ? QStringLiteral("Avv10") : QStringLiteral("Avv09"), code, reason);
}

void loadFailed(const QStringList& layerCodes, const QString& reason)
{
    Avviso(QStringLiteral("Avv11"), layerCodes.join(QStringLiteral(", ")), reason);
}

QString realignmentText(const clsLayer::Riallineamento& fatto)
{
    // The words of a count agree with it ("1 drawing", "2 drawings").
    const auto testo = [](const char* code, qint64 count = 0) {
        const QString c = QString::fromLatin1(code);
        try {
            return traduzioni ? traduzioni->GetMessage(c, count) : c;
        } catch (const std::exception&) {
            return c; // the texts could not be read: the code stands for its text
        }
    };
    const struct {
        const char* kind;
        const clsLayer::Riallineamento::Conteggio& count;
    } kinds[] = {
        {"Ria01", fatto.unita}, {"Ria02", fatto.locali}, {"Ria03", fatto.retiCB}, {"Ria04", fatto.retiTL}};
    QStringList lines;
    for (const auto& k : kinds) {
        QStringList parts;
        // If the units had 2 redrawn and 1 removed, their line is the units' text, then "2" with
        // Ria05's text for 2, "; ", and "1" with Ria06's text for 1. Zero counts are left out.
        for (auto [n, code] : {std::pair{k.count.ridisegnate, "Ria05"},
                               {k.count.tolte, "Ria06"},
                               {k.count.senzaDisegno, "Ria07"}})
            if (n)
                parts << QStringLiteral("%1 %2").arg(n).arg(testo(code, n));
        // A kind whose counts are all zero gives no line, so a realignment with nothing counted
        // gives an empty text.
        if (!parts.isEmpty())
            lines << testo(k.kind) + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
    }
    return lines.join(QLatin1Char('\n'));
}

void drawingRealigned(const QString& layerCode, const clsLayer::Riallineamento& fatto)
{
    // The summary goes into the first argument after the layer code and a line break, and alone
    // into the second.
    Avviso(QStringLiteral("Avv17"), layerCode + QLatin1Char('\n') + realignmentText(fatto),
           realignmentText(fatto), forms::msg::Information);
}

} // namespace LayerMessages
