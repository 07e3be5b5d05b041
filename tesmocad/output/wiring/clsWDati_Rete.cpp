/*
 * Draws one network row: a six-line heading at the left, then each node in order, with its t-LAN
 * sub-nodes between it and the next node. loadCB builds the nodes from the layer's grouped units
 * and records every t-LAN id they use in the caller's set. Draw requires Batch and hands it to
 * each node. Captions come from the CAD object's translations, else the global ones, and are
 * cached in NetNames when that map is set.
 */
#include "output/wiring/clsWDati_Rete.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "output/wiring/WiringRows.h"

#include <cmath>
#include <stdexcept>

namespace
{

constexpr double kHeaderHeight = 0.15;
constexpr double kHeaderWidthFactor = 0.8;

// A number as a whole number, halves away from zero.
QString whole(double value)
{
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return QString::number(static_cast<long long>(std::llround(value)));
}

// A text formatted as a whole number when it holds a number, as it stands otherwise.
QString wholeIfNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // For example, " 12.6 " gives "13", while a non-numeric text stays as it is.
    return ok ? whole(value) : text;
}

} // namespace

clsWDati_Rete::clsWDati_Rete(const WiringNetworkRow& row, clsGRAVIK* cad, const QString& progetto,
                             const QString& layer)
    : Name(row.Name), Tipo(row.Tipo), IDGrafico(row.IDGrafico), Full_CB(row.Full_CB), Full_TL(row.Full_TL),
      NTerminali(row.NTerminali), LungRete(row.LungRete), KindOfCable(row.KindOfCable), codProgetto(progetto),
      NomeLayer(layer), CAD(cad)
{
}

void clsWDati_Rete::disegnaIntestazione(double& x, double& y)
{
    // The network's kind and the captions of the heading in the language of the windows,
    // each looked up once per diagram.
    clsTraduzioni* t = CAD->Traduzioni ? CAD->Traduzioni : traduzioni.get();
    auto testo = [&](const QString& codice) {
        // Without NetNames, every caption is looked up again each time.
        if (NetNames && NetNames->contains(codice))
            return NetNames->value(codice);
        const QString tradotto = t ? t->GetMessage(codice) : codice;
        if (NetNames)
            NetNames->insert(codice, tradotto);
        return tradotto;
    };
    const std::pair<double, QString> rows[] = {
        {y + 0.25, testo(QStringLiteral("WIR01")) + codProgetto},
        {y, testo(QStringLiteral("WIR02")) + NomeLayer},
        {y - 0.25, testo(QStringLiteral("WIR03")) + IDGrafico},
        {y - 0.5, testo(QStringLiteral("WIR04")) + whole(LungRete)},
        {y - 0.75, testo(QStringLiteral("WIR05")) + wholeIfNumber(KindOfCable)},
        {y - 1.0, testo(QStringLiteral("WIR06")) + testo(Tipo)},
    };
    grvocx::RecordBatch& e = *Batch;
    // Each line starts 3 to the left of x; the lines run 0.25 apart, from y+0.25 down to y-1.
    for (const auto& [rowY, text] : rows)
        e.AddText("", x - 3, rowY, "L", kHeaderHeight, kHeaderWidthFactor, 0, text.toStdString());
}

void clsWDati_Rete::Draw(double& x, double& y)
{
    if (!Batch)
        throw std::logic_error("a network row is drawn only into its diagram's records");
    disegnaIntestazione(x, y);
    // xprec starts at x, and links are drawn only from the second node on, so the first node gets
    // none.
    double xprec = x;
    for (int k = 1; k <= nCB(); ++k) {
        setCBIdx(k);
        cCB->Batch = Batch;
        // SerialCard 2 marks a C-Bus serial card, which selects the "S: " and "M: " addresses.
        cCB->InsCB(x, y, k, cCB->SerialCard == 2);
        if (k > 1) {
            // "t-LAN" is compared by case and "C-BUS" without case, while "RS485" must match
            // exactly. Any other type gets no links.
            if (Tipo == QLatin1String("t-LAN"))
                cCB->LineTLan(x, y);
            else if (Tipo.toUpper() == QLatin1String("C-BUS") || Tipo == QLatin1String("RS485"))
                cCB->LineCB(x, y, xprec);
        }
        // xprec is taken before the sub-nodes move x, so the next node's link reaches this node's
        // block rather than its last sub-node.
        xprec = x;
        cCB->Draw(x, y);
        // The next node starts 2.5 to the right of the last sub-node drawn, or of this node when
        // it has none.
        x += 2.5;
    }
}

void clsWDati_Rete::setCBIdx(int n)
{
    cCB = cb_.at(n - 1).get();
}

void clsWDati_Rete::loadCB(const std::vector<WiringUnitRow>& units, const WiringUnitsByNetwork& tlanUnits,
                           QSet<QString>& TlanUsed)
{
    azzeraCB();
    cb_.reserve(units.size());
    for (const WiringUnitRow& row : units) {
        auto node = std::make_unique<clsWDati_CB>(row, CAD);
        // Stored upper-cased, as WiringUnitsByNetwork stores its keys.
        if (node->IDT_Lan != QLatin1String("-"))
            TlanUsed.insert(node->IDT_Lan.toUpper());
        // A t-LAN is known by the id of its first unit: the t-LAN starting here hangs below.
        if (node->IDCanBus != QLatin1String("-"))
            node->loadTL(tlanUnits.of(node->IDGrafico));
        cb_.push_back(std::move(node));
    }
}

void clsWDati_Rete::azzeraCB()
{
    // cCB is cleared so it never points at a destroyed node.
    cCB = nullptr;
    cb_.clear();
}
