#include "core/browser/AnteprimaLayer.h"

#include "core/browser/SuperficieVista.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/LayerMessages.h"
#include "drawing/layer/SalvataggioDisegno.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"

AnteprimaLayer::AnteprimaLayer(std::unique_ptr<SuperficieAnteprima> superficie)
    : motore_(std::make_unique<grvocx::Grvocx>()), superficie_(std::move(superficie))
{
    if (!superficie_)
        superficie_ = std::make_unique<SuperficieVista>(*motore_);
}

AnteprimaLayer::~AnteprimaLayer()
{
    chiudiFoglio();
    rilasciaAdattatore();
    // The surface listens to the engine: it goes first.
    superficie_.reset();
}

std::shared_ptr<clsGRAVIK> AnteprimaLayer::nuovoAdattatore()
{
    rilasciaAdattatore();
    adattatore_ = std::make_shared<clsGRAVIK>();
    adattatore_->schema = motore_.get();
    adattatore_->view = superficie_->vista();
    return adattatore_;
}

void AnteprimaLayer::rilasciaAdattatore()
{
    if (!adattatore_)
        return;
    // The building may keep the adapter; it must not reach an engine that goes away.
    if (adattatore_->schema == motore_.get()) {
        adattatore_->schema = nullptr;
        adattatore_->view = nullptr;
    }
    adattatore_.reset();
}

void AnteprimaLayer::mostra(const clsLayer& layer, const QString& foglio)
{
    if (!adattatore_)
        nuovoAdattatore();
    // The adapter may have been bound to another control by a road that left it so.
    adattatore_->schema = motore_.get();
    adattatore_->view = superficie_->vista();
    chiudiFoglio();
    // Remembered first: a sheet that opened only in part is closed like any other.
    foglio_ = foglio;
    codiceLayer_ = layer.NomeLayer;
    // A save the program could not finish is finished or undone first, by the rows committed.
    SalvataggioDisegno::riprendi(layer.db(), layer.codProgetto, layer.NomeLayer, foglio);
    adattatore_->ApriFoglioSchema(foglio, 240, 240, 240);
    adattatore_->setBackGround(layer.BackGround);
    superficie_->zoomWindow(layer.ViewXMin, layer.ViewYMin, layer.ViewXMax, layer.ViewYMax);
}

bool AnteprimaLayer::chiudiFoglio()
{
    if (foglio_.isEmpty())
        return true;
    clsGRAVIK chiusura;
    chiusura.schema = motore_.get();
    QString causa;
    const bool scritto = chiusura.ChiudiFoglioSchema(foglio_, &causa);
    foglio_.clear();
    if (!scritto)
        LayerMessages::drawingNotWritten(codiceLayer_, causa);
    return scritto;
}

void AnteprimaLayer::pulisci()
{
    motore_->ClearScreen(0);
}
