#include "core/clsEdificio.h"

#include "core/AppPaths.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "core/projects/clsProgetti.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/LayerMessages.h"
#include "drawing/layer/LayerStore.h"
#include "drawing/layer/SalvataggioDisegno.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"

#include <QStringList>

namespace
{

QString text(const dao::Recordset& rs, const char* field)
{
    const QVariant v = rs.Value(QLatin1String(field));
    return v.isNull() ? QString() : v.toString();
}

double number(const dao::Recordset& rs, const char* field)
{
    const QVariant v = rs.Value(QLatin1String(field));
    return v.isNull() ? 0.0 : v.toDouble();
}

int16_t integer(const dao::Recordset& rs, const char* field)
{
    return static_cast<int16_t>(number(rs, field));
}

// Fills a layer's fields from its Layers row.
void readLayerRow(const dao::Recordset& rs, clsLayer& layer)
{
    layer.IDLayer = static_cast<int32_t>(number(rs, "ID"));
    layer.Descrizione = text(rs, "Descrizione");
    layer.NomeLayer = text(rs, "codLayer");
    layer.UMSelected = integer(rs, "UMSelected");
    layer.codProgetto = text(rs, "codProgetto");
    layer.StatoProgetto = integer(rs, "StatoProgetto");
    layer.BackGround = text(rs, "BackGround");
    layer.ViewXMax = number(rs, "ViewXMax");
    layer.ViewXMin = number(rs, "ViewXMin");
    layer.ViewYMax = number(rs, "ViewYMax");
    layer.ViewYMin = number(rs, "ViewYMin");
    layer.Altezza = static_cast<float>(number(rs, "Altezza"));
    layer.TipoImpianto = integer(rs, "TipoImpianto");
    layer.NumeroTubiImpianto = integer(rs, "NumeroTubiImpianto");
}

// The values the layer's Layers row is written with, by column.
QVariantMap valoriRiga(const QString& codProgetto, const clsLayer& layer)
{
    return {
        {QStringLiteral("codProgetto"), codProgetto},
        {QStringLiteral("codLayer"), layer.NomeLayer},
        {QStringLiteral("TipoImpianto"), layer.TipoImpianto},
        {QStringLiteral("NumeroTubiImpianto"), layer.NumeroTubiImpianto},
        {QStringLiteral("Descrizione"), layer.Descrizione},
        {QStringLiteral("Altezza"), static_cast<double>(layer.Altezza)},
        {QStringLiteral("UMSelected"), layer.UMSelected},
        {QStringLiteral("StatoProgetto"), layer.StatoProgetto},
        {QStringLiteral("BackGround"), layer.BackGround},
        {QStringLiteral("ViewXMax"), layer.ViewXMax},
        {QStringLiteral("ViewXMin"), layer.ViewXMin},
        {QStringLiteral("ViewYMax"), layer.ViewYMax},
        {QStringLiteral("ViewYMin"), layer.ViewYMin},
    };
}

} // namespace

clsEdificio::clsEdificio(const QString& applicationFolder)
    : CAD(std::make_shared<clsGRAVIK>()), prj(std::make_unique<clsProgetti>(applicationFolder)),
      appFolder_(applicationFolder),
      db_(dao::OpenDatabase(AppPath(applicationFolder, QStringLiteral("Progetti\\Progetti.mdb"))))
{
}

clsEdificio::~clsEdificio()
{
    // The layers go before the adapter they point to.
    releaseLayers();
}

void clsEdificio::setProgetto(const QString& code)
{
    codProgetto = code;
    prj->loadDatiProgetto(code, datiProgetto);
}

void clsEdificio::releaseLayers()
{
    curLayer = nullptr;
    for (auto& slot : layers_)
        slot.reset();
    nLayer = 0;
}

int clsEdificio::slotOf(const clsLayer* layer) const
{
    for (int i = 0; i < nLayer; ++i)
        if (layers_[static_cast<size_t>(i)].get() == layer)
            return i + 1;
    return 0;
}

clsLayer* clsEdificio::layer(int16_t i) const
{
    return i >= 1 && i <= nLayer ? layers_[static_cast<size_t>(i - 1)].get() : nullptr;
}

void clsEdificio::loadLayers()
{
    if (codProgetto.isEmpty())
        return;
    releaseLayers();
    auto rs = db_->OpenRecordset(
        QStringLiteral("SELECT * FROM Layers WHERE codProgetto = ? ORDER BY codLayer"), {codProgetto});
    QStringList unreadable;
    QString reason;
    for (; !rs->EOF_() && nLayer < kMaxLayers; rs->MoveNext()) {
        auto held = std::make_unique<clsLayer>(appFolder_);
        held->setCAD(CAD.get());
        try {
            readLayerRow(*rs, *held);
            held->rigaLayerLetta = valoriRiga(held->codProgetto, *held);
        } catch (const std::exception& error) {
            // A row that cannot be read is named and left out; the project's other layers
            // are listed all the same.
            QString code;
            try {
                code = text(*rs, "codLayer");
            } catch (const std::exception&) {
            }
            unreadable.append(code.isEmpty() ? QStringLiteral("?") : code);
            reason = QString::fromUtf8(error.what());
            continue;
        }
        try {
            held->loadLayer();
        } catch (const std::exception& error) {
            // Held all the same, so that it is listed; it refuses to be saved (clsLayer).
            unreadable.append(held->NomeLayer);
            reason = QString::fromUtf8(error.what());
        }
        layers_[static_cast<size_t>(nLayer)] = std::move(held);
        ++nLayer;
    }
    if (!unreadable.isEmpty())
        LayerMessages::loadFailed(unreadable, reason);
}

bool clsEdificio::addLayer(const QString& code)
{
    for (int i = 1; i <= nLayer; ++i)
        if (layer(static_cast<int16_t>(i))->NomeLayer == code)
            return false;
    if (nLayer >= kMaxLayers)
        return false;
    // A row that could not be read is not listed, but its code is taken all the same: a second
    // row of that code would share its units, and deleting either would take both.
    try {
        if (LayerStore::layerRowCount(*db_, codProgetto, code) > 0)
            return false;
    } catch (const std::exception& error) {
        LayerMessages::loadFailed({code}, QString::fromUtf8(error.what()));
        return false;
    }
    auto added = std::make_unique<clsLayer>(appFolder_);
    added->setCAD(CAD.get());
    added->NomeLayer = code;
    added->codProgetto = codProgetto;
    try {
        added->loadLayer();
    } catch (const std::exception& error) {
        LayerMessages::loadFailed({code}, QString::fromUtf8(error.what()));
        return false;
    }
    layers_[static_cast<size_t>(nLayer)] = std::move(added);
    curLayer = layers_[static_cast<size_t>(nLayer)].get();
    ++nLayer;
    return true;
}

bool clsEdificio::delLayer()
{
    const int k = curLayer ? slotOf(curLayer) : 0;
    if (k == 0)
        return false;
    QStringList notDeleted;
    try {
        notDeleted = curLayer->eliminaLayer();
    } catch (const std::exception& error) {
        LayerMessages::deleteFailed(false, curLayer->NomeLayer, QString::fromUtf8(error.what()));
        return false;
    }
    // The later layers move down one slot.
    for (int i = k; i < nLayer; ++i)
        layers_[static_cast<size_t>(i - 1)] = std::move(layers_[static_cast<size_t>(i)]);
    layers_[static_cast<size_t>(nLayer - 1)].reset();
    --nLayer;
    curLayer = nullptr;
    if (!notDeleted.isEmpty())
        LayerMessages::filesNotDeleted(notDeleted);
    return true;
}

bool clsEdificio::delProject()
{
    if (codProgetto.isEmpty())
        return false;
    QList<int> ids;
    try {
        ids = LayerStore::projectLayerIds(*db_, codProgetto);
        dao::Transaction transaction(*db_);
        LayerStore::deleteProjectRows(*db_, codProgetto);
        transaction.Commit();
    } catch (const std::exception& error) {
        LayerMessages::deleteFailed(true, codProgetto, QString::fromUtf8(error.what()));
        return false;
    }
    // Layers held but never saved have no row; their files carry the id -1.
    for (int i = 1; i <= nLayer; ++i)
        if (!ids.contains(layer(static_cast<int16_t>(i))->IDLayer))
            ids.append(layer(static_cast<int16_t>(i))->IDLayer);

    QStringList notDeleted;
    for (int id : ids)
        notDeleted += LayerStore::deleteFileSet(
            AppPath(appFolder_, QStringLiteral("Progetti\\") + clsLayer::nomeFileLayer(id)),
            CAD ? CAD->schema : nullptr);
    releaseLayers();
    if (!notDeleted.isEmpty())
        LayerMessages::filesNotDeleted(notDeleted);
    return true;
}

void clsEdificio::setLayer(const QString& code)
{
    for (int i = 1; i <= nLayer; ++i)
        if (layer(static_cast<int16_t>(i))->NomeLayer == code) {
            curLayer = layer(static_cast<int16_t>(i));
            return;
        }
    addLayer(code);
}

void clsEdificio::setLayerIdx(int16_t n)
{
    if (clsLayer* held = layer(n))
        curLayer = held;
}

bool clsEdificio::saveLayer()
{
    if (!curLayer)
        return false;
    clsLayer& current = *curLayer;
    // What the save changes in the layer, put back when it does not go through.
    const int32_t id = current.IDLayer;
    const QString description = current.Descrizione;
    const double view[4] = {current.ViewXMin, current.ViewYMin, current.ViewXMax, current.ViewYMax};
    try {
        writeCurrentLayer();
        return true;
    } catch (const std::exception& error) {
        current.IDLayer = id;
        current.Descrizione = description;
        current.ViewXMin = view[0];
        current.ViewYMin = view[1];
        current.ViewXMax = view[2];
        current.ViewYMax = view[3];
        LayerMessages::saveFailed(current.NomeLayer, QString::fromUtf8(error.what()));
        return false;
    }
}

void clsEdificio::writeCurrentLayer()
{
    clsLayer& current = *curLayer;
    if (!current.caricato())
        throw dao::Error(QStringLiteral("its rows could not be read, so saving it would overwrite them"));

    dao::Transaction transaction(*db_);
    auto rs = db_->OpenTable(QStringLiteral("Layers"));
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    rs->Seek(QStringLiteral("="), {current.IDLayer});
    const bool nuovo = rs->NoMatch();
    if (current.Descrizione.isEmpty())
        current.Descrizione = current.NomeLayer;

    // The window shown on the plan: the view's, or the engine's own when no view shows it
    // (the engine keeps the window chosen by its zoom calls).
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    if (current.CAD && current.CAD->schema) {
        const grvocx::Box shown =
            current.CAD->view ? current.CAD->view->viewWindow() : current.CAD->schema->viewWindow();
        if (!shown.empty()) {
            xMin = shown.minX;
            yMin = shown.minY;
            xMax = shown.maxX;
            yMax = shown.maxY;
        }
    }
    current.ViewXMax = xMax;
    current.ViewXMin = xMin;
    current.ViewYMax = yMax;
    current.ViewYMin = yMin;
    // Only the columns whose values changed since the row was read or written are written:
    // a column another program changed meanwhile keeps its value, unless this one changed it
    // too.
    const QVariantMap valori = valoriRiga(codProgetto, current);
    QStringList cambiati;
    for (auto it = valori.begin(); it != valori.end(); ++it)
        if (nuovo || !current.rigaLayerLetta.contains(it.key()) ||
            current.rigaLayerLetta.value(it.key()) != it.value())
            cambiati << it.key();
    if (!cambiati.isEmpty()) {
        if (nuovo)
            rs->AddNew();
        else
            rs->Edit();
        for (const QString& nome : cambiati)
            rs->SetValue(nome, valori.value(nome));
        rs->Update();
    }
    current.IDLayer = rs->Value(QStringLiteral("ID")).toInt();
    rs->Close();
    if (nuovo) {
        // A new id names no drawing yet: files of that name belong to no layer (left by a
        // copy or an import that was cut short, or copied by hand) and are not adopted.
        const QStringList left = LayerStore::deleteFileSet(
            AppPath(appFolder_, QStringLiteral("Progetti\\") + clsLayer::nomeFileLayer(current.IDLayer)),
            CAD ? CAD->schema : nullptr);
        if (!left.isEmpty())
            throw dao::Error(
                QStringLiteral("%1 belongs to no layer and cannot be removed").arg(left.front()));
    }

    // The layer's rows commit with this row, and its drawing with both. Rows that did not
    // change since they were read or written are not written again: a program that changed
    // nothing writes back no row of another program's.
    const bool righe = nuovo || current.righeCambiate();
    if (righe)
        current.scriviRighe();
    const auto disegno = current.preparaDisegno();
    transaction.Commit();
    current.rigaLayerLetta = valori;
    if (righe)
        current.righeScritte();
    if (disegno)
        disegno->rendiEffettivo();
}

QString clsEdificio::getNomeLayer(int16_t i) const
{
    const clsLayer* held = layer(i);
    return held ? held->NomeLayer : QString();
}

void clsEdificio::setUMSelectedLayer(int16_t code)
{
    if (curLayer)
        curLayer->UMSelected = code;
}

QString clsEdificio::DescrizioneLayer() const
{
    return curLayer ? curLayer->NomeLayer + QStringLiteral(": ") + curLayer->Descrizione : QString();
}

QString clsEdificio::NomeLayer() const
{
    return curLayer ? curLayer->NomeLayer : QString();
}

int32_t clsEdificio::IDLayer() const
{
    return curLayer ? curLayer->IDLayer : 0;
}

int16_t clsEdificio::UMSelectedLayer() const
{
    return curLayer ? curLayer->UMSelected : 0;
}

bool clsEdificio::esisteUE_MEM(const QString& code) const
{
    return curLayer && curLayer->esisteUE_MEM(code);
}

bool clsEdificio::esisteLocale_MEM(const QString& code) const
{
    return curLayer && curLayer->esisteLocale_MEM(code);
}

bool clsEdificio::esisteUE(const QString& code)
{
    return !db_->OpenRecordset(QStringLiteral("SELECT ID FROM UEsterne WHERE codProgetto = ? AND codUE = ?"),
                               {codProgetto, code})
                ->EOF_();
}

bool clsEdificio::esisteLocale(const QString& code)
{
    return !db_->OpenRecordset(
                   QStringLiteral("SELECT ID FROM Locali WHERE codProgetto = ? AND codLocale = ?"),
                   {codProgetto, code})
                ->EOF_();
}

float clsEdificio::GetDatoAmbiente(const QString& field)
{
    // A column name cannot travel as a parameter: it must name a column of the table.
    QString column;
    for (const dao::FieldInfo& info : db_->Fields(QStringLiteral("Progetti")))
        if (info.name.compare(field, Qt::CaseInsensitive) == 0)
            column = info.name;
    if (column.isEmpty())
        throw dao::Error(QStringLiteral("Progetti has no column %1").arg(field));
    auto rs = db_->OpenRecordset(QStringLiteral("SELECT %1 FROM Progetti WHERE codProgetto = ?").arg(column),
                                 {codProgetto});
    if (rs->EOF_())
        return -100;
    return static_cast<float>(rs->Value(0).toDouble());
}

void clsEdificio::SetMSG(const QString& code)
{
    if (CAD && CAD->Text && traduzioni)
        CAD->Text->setText(traduzioni->GetMessage(code));
}
