#include "output/wiring/clsWiring.h"

#include "core/AppPaths.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "output/wiring/WiringRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

clsWiring::clsWiring() = default;

clsWiring::~clsWiring()
{
    azzeraReti();
}

void clsWiring::deleteDBF(const QString& base)
{
    if (CAD && CAD->schema)
        CAD->ChiudiFoglioWiring(base);
    const QFileInfo info(base + QLatin1String(clsGRAVIK::kSuffixWiring));
    const QString stem = info.fileName();
    QDir folder = info.dir();
    const QStringList names = {stem + QStringLiteral(".dbf"), stem + QStringLiteral(".ndx")};
    for (const QString& file : folder.entryList(QDir::Files))
        for (const QString& name : names)
            if (file.compare(name, Qt::CaseInsensitive) == 0)
                QFile::remove(folder.filePath(file));
}

void clsWiring::DrawWiring()
{
    X = 0;
    Y = 0;
    grvocx::Grvocx& engine = *CAD->schema;
    engine.SetCurrentLayer(clsGRAVIK::oLayerWiring);
    netNames_.clear(); // the language may have changed since the last diagram
    // The records are gathered and handed to the engine at once: one entity at a time, the
    // layer's table grew step by step into fresh memory, and that was most of the time the
    // window took to open. Room for the layer's own records too: the layer then takes the
    // batch's table as its own, and no table of the diagram is ever copied.
    grvocx::RecordBatch diagram(engine);
    diagram.reserve(recordsAtMost() + engine.layer(clsGRAVIK::oLayerWiring)->rows().size());
    try {
        for (int n = 1; n <= nr(); ++n) {
            setRIdx(n);
            cR->NetNames = &netNames_;
            cR->Batch = &diagram;
            cR->Draw(X, Y);
            X = 0;
            Y -= 3;
        }
    } catch (...) {
        // What was drawn before the failure is shown, as it was when each entity went to the
        // engine as it was drawn.
        engine.AddRecords(std::move(diagram));
        throw;
    }
    engine.AddRecords(std::move(diagram));
    ZoomTutto(engine);
}

size_t clsWiring::recordsAtMost() const
{
    // With the block library as shipped a unit draws at most its block with the DIP-switch
    // text, three accessories, two address texts and three connecting lines; a network row adds
    // six header texts. A larger library only costs the batch growing as it is filled.
    constexpr size_t kPerUnit = 10, kPerRow = 6;
    size_t units = 0;
    for (const auto& row : reti_)
        for (int k = 1; k <= row->nCB(); ++k)
            units += 1 + static_cast<size_t>(row->cb(k).nTL());
    return reti_.size() * kPerRow + units * kPerUnit;
}

void clsWiring::ZoomTutto(grvocx::Grvocx& engine)
{
    // An empty diagram has no extents to show: the view stays as it is.
    if (!engine.DrawingExtents().empty())
        engine.ZoomMode(0);
}

void clsWiring::setRIdx(int n)
{
    cR = reti_.at(n - 1).get();
}

void clsWiring::CreateWiring()
{
    azzeraReti();
    if (NomeLayer.isEmpty())
        caricaTuttiLayer();
    else
        caricaReti(NomeLayer);
    DrawWiring();
}

void clsWiring::OpenDb()
{
    dbProgetti = dao::OpenDatabase(AppPath(path, QStringLiteral("Progetti\\Progetti.mdb")));
}

void clsWiring::azzeraReti()
{
    cR = nullptr;
    reti_.clear();
}

void clsWiring::caricaTuttiLayer()
{
    for (const QString& layer : WiringRows(*dbProgetti).layers(codProgetto))
        caricaReti(layer);
}

void clsWiring::caricaReti(const QString& layer)
{
    const WiringRows rows(*dbProgetti);
    const WiringUnitsByNetwork onCanBus = rows.unitsByCanBus(codProgetto, layer);
    const WiringUnitsByNetwork onTLan = rows.unitsByTLan(codProgetto, layer);

    QSet<QString> tlanUsed;
    for (const WiringNetworkRow& row : rows.networksCB(codProgetto, layer)) {
        auto network = std::make_unique<clsWDati_Rete>(row, CAD, codProgetto, layer);
        network->loadCB(onCanBus.of(row.IDGrafico), onTLan, tlanUsed);
        reti_.push_back(std::move(network));
    }
    for (const WiringNetworkRow& row : rows.networksTL(codProgetto, layer)) {
        if (tlanUsed.contains(row.IDGrafico.toUpper()))
            continue;
        auto network = std::make_unique<clsWDati_Rete>(row, CAD, codProgetto, layer);
        QSet<QString> ownExclusions; // only the C-Bus nodes of a layer exclude t-LANs
        network->loadCB(onTLan.of(row.IDGrafico), onTLan, ownExclusions);
        reti_.push_back(std::move(network));
    }
}
