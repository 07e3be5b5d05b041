// The plan window's clicks on the drawing: the left button does the work of the current mode,
// the other buttons have a fixed second meaning.
#include "core/CasellaNumerica.h"
#include "core/Windows.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/modPrincipale.h"
#include "drawing/MessageLine.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/dialogs/frmMoveArrow.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "grvocx/grvocx.h"
#include "plan/clsBuffer.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"
#include "plan/window/FinestreCollegate.h"
#include "plan/window/frmPianta.h"

namespace
{

const QString kUnita = QStringLiteral("UnitaInterna");
// A turn either way, in degrees as the user types them; the block's angle is a double.
constexpr LimitiCasella kLimitiRotazione{-360, 360};

// Holds a flag for as long as a click is handled.
class Occupato
{
  public:
    explicit Occupato(bool& flag) : flag_(flag) { flag_ = true; }
    ~Occupato() { flag_ = false; }
    Occupato(const Occupato&) = delete;
    Occupato& operator=(const Occupato&) = delete;

  private:
    bool& flag_;
};

} // namespace

void frmPianta::MouseClick(int button, double x, double y)
{
    // A click that arrives while another is still at work (its dialog or point input open)
    // is not a command.
    if (inClick_ || !layer() || !cad())
        return;
    Occupato occupato(inClick_);
    // The tools that draw rubber bands and pick colours over the picture while they ask for
    // points: however they end, the picture is made again from the plan, so that nothing they
    // painted stays on it.
    const bool disegnaSopra = traccianoSulloSchermo(operazione_);
    // While the click asks for points or shows a dialog, the window's commands wait.
    abilitaComandi(false);
    const bool fatto = esegui([&] {
        if (cad()->Text)
            cad()->Text->setText(QString());
        if (button == 1)
            clickSinistro(x, y);
        else
            clickAltroTasto(x, y);
    });
    // A command that failed is over: the window does not stay in its mode waiting for it.
    if (!fatto)
        setMode(QStringLiteral("Ready"));
    if (disegnaSopra && engine_)
        esegui([this] { engine_->Regenerate(); });
    abilitaComandi(true);
    showMode();
}

bool frmPianta::traccianoSulloSchermo(const QString& mode)
{
    for (const char* tool : {"DivLocale", "C-Bus", "RS485", "T-Lan", "Move"})
        if (mode == QLatin1String(tool))
            return true;
    return false;
}

bool frmPianta::pick(double x, double y, bool highlight)
{
    return cad()->RicercaEntity(x, y, highlight ? 1 : 0, -1);
}

QString frmPianta::tipoSelezionato() const
{
    return layer()->getTipoEntitySelezionata();
}

void frmPianta::clickSinistro(double x, double y)
{
    const QString& mode = operazione_;
    clsLayer& l = *layer();
    if (mode == QLatin1String("Ready"))
        clickPronto(x, y);
    else if (mode == QLatin1String("insertUI")) {
        cad()->Snappa(x, y);
        l.addUI(x, y, *buffer, QStringLiteral("add"), 0);
    } else if (mode == QLatin1String("SuperMaster")) {
        cad()->Snappa(x, y);
        l.addUI(x, y, *buffer, QStringLiteral("add"), 0);
        setMode(QStringLiteral("Ready"));
    } else if (mode == QLatin1String("DrawLocale")) {
        l.DrawLocale(x, y);
        setMode(QStringLiteral("Ready"));
    } else if (mode == QLatin1String("DivLocale"))
        clickDividi(x, y);
    else if (mode == QLatin1String("DrawPannel")) {
        if (pick(x, y, true) && tipoSelezionato() == QLatin1String("LocaleDR"))
            l.addUI(x, y, *buffer, QStringLiteral("add"), 0);
        setMode(QStringLiteral("Ready"));
    } else if (mode == QLatin1String("Delete"))
        clickElimina(x, y);
    else if (mode == QLatin1String("Move"))
        clickSposta(x, y);
    else if (mode == QLatin1String("MoveArrow"))
        clickSpostaFrecce(x, y);
    else if (mode == QLatin1String("Rotate"))
        clickRuota(x, y);
    else if (mode == QLatin1String("Interface") || mode == QLatin1String("InterfaceT") ||
             mode == QLatin1String("InterfaceM"))
        clickInterfaccia(x, y);
    else if (mode == QLatin1String("SerialCardCB") || mode == QLatin1String("SerialCardRS485"))
        clickSchedaSeriale(x, y);
    else if (mode == QLatin1String("C-Bus")) {
        cad()->SetMSG(QStringLiteral("NET01"));
        l.CreaReteC_Bus(x, y, QStringLiteral("C-Bus"));
    } else if (mode == QLatin1String("RS485"))
        l.CreaReteC_Bus(x, y, QStringLiteral("RS485"));
    else if (mode == QLatin1String("T-Lan"))
        l.CreaReteT_Lan(x, y);
    else if (mode == QLatin1String("SelReteCB"))
        clickSelReteCB(x, y);
    else if (mode == QLatin1String("SelMaster"))
        clickSelMaster(x, y);
    else if (mode == QLatin1String("addSlave"))
        clickAddSlave(x, y);
    // "insertUE", "insertLocale" and any other mode: nothing.
}

void frmPianta::clickPronto(double x, double y)
{
    clsLayer& l = *layer();
    buffer->resetBuffer();
    pick(x, y, true);
    const QString tipo = tipoSelezionato();
    if (tipo == kUnita) {
        l.setUiGr();
        modificaUnitaCorrente();
    } else if (tipo == QLatin1String("ReteC_Bas")) {
        l.setReteCBGr();
        if (l.curReteCB) {
            FinestreCollegate::mostraRetiCB();
            dopoDialogo();
        }
    } else if (tipo == QLatin1String("ReteT_Lan")) {
        l.setReteTLGr();
        if (l.curReteTL) {
            FinestreCollegate::mostraRetiTL();
            dopoDialogo();
        }
    }
}

void frmPianta::modificaUnitaCorrente()
{
    clsLayer& l = *layer();
    if (!l.curui)
        return;
    if (l.curui->SuperMaster < 0)
        FinestreCollegate::mostraUI();
    else
        FinestreCollegate::mostraUE(QStringLiteral("update"));
    dopoDialogo();
    // The dialog loaded the buffer from the unit; what it holds now is applied whatever the
    // dialog's result (a cancelled dialog applies the unit's own data).
    if (l.curui)
        l.aggiornaUI(*buffer);
}

void frmPianta::clickDividi(double x, double y)
{
    clsLayer& l = *layer();
    if (pick(x, y, true) && tipoSelezionato() == QLatin1String("LocaleDR")) {
        // The pieces' layers are bound for the division alone: however it ends, nothing of them
        // stays on the plan.
        const clsGRAVIK::AreaDivisioni pezzi = cad()->ClearAreaDivisioni(fileBase());
        l.setLocaleGr();
        l.AUX = splitter_.get();
        l.DividiLocale(x, y);
    }
    setMode(QStringLiteral("Ready"));
}

void frmPianta::clickElimina(double x, double y)
{
    if (!pick(x, y, true))
        return;
    if (traduzioni->SendMessage(QStringLiteral("002"), forms::msg::YesNo) == forms::msg::Yes) {
        layer()->eliminaEntity();
        // The entity was painted over in a pale colour: the plan is drawn again from what it
        // now holds, so that nothing of it stays on screen.
        ridisegna();
    }
}

void frmPianta::clickSposta(double x, double y)
{
    clsLayer& l = *layer();
    if (!pick(x, y, true) || tipoSelezionato() != kUnita)
        return;
    l.setUiGr();
    if (l.curui)
        l.spostaUnita();
}

void frmPianta::clickSpostaFrecce(double x, double y)
{
    if (!pick(x, y, true))
        return;
    frmMoveArrow& dialog = Windows::Get<frmMoveArrow>();
    dialog.XOrigine = dialog.XMod = x;
    dialog.YOrigine = dialog.YMod = y;
    dialog.Gradi = 0;
    dialog.ShowModal();
    dopoDialogo();
}

void frmPianta::clickRuota(double x, double y)
{
    const std::optional<double> angle =
        leggiCasella((*this)(QStringLiteral("txtRot")), kLimitiRotazione, QStringLiteral("NUM07"));
    if (!angle || !pick(x, y, true))
        return;
    double gradi = *angle;
    cad()->ruotaOggetto(gradi, cad()->layerSelected, cad()->IDSelected);
    (*this)(QStringLiteral("txtRot")).SetVisible(false);
    (*this)(QStringLiteral("lbDescr"), 0).SetVisible(false);
    setMode(QStringLiteral("Ready"));
}

void frmPianta::clickInterfaccia(double x, double y)
{
    clsLayer& l = *layer();
    if (!pick(x, y, false) || tipoSelezionato() != kUnita)
        return;
    l.setUiGr();
    clsIndoorUnit* unit = l.curui;
    if (!unit || unit->IDT_Lan != QLatin1String("-") || unit->TipoTerminale > 4)
        return;
    if (operazione_ == QLatin1String("Interface"))
        unit->setInterfaccia(0);
    else if (operazione_ == QLatin1String("InterfaceT"))
        unit->setInterfacciaT(0);
    else
        unit->setInterfacciaM(0);
}

void frmPianta::clickSchedaSeriale(double x, double y)
{
    clsLayer& l = *layer();
    if (!pick(x, y, false) || tipoSelezionato() != kUnita)
        return;
    l.setUiGr();
    clsIndoorUnit* unit = l.curui;
    if (!unit || unit->TipoTerminale == 5 || unit->SerialCard != 0)
        return;
    unit->setSchedaSeriale(operazione_ == QLatin1String("SerialCardCB") ? 2 : 3, 0);
}

void frmPianta::clickSelReteCB(double x, double y)
{
    clsLayer& l = *layer();
    if (!pick(x, y, false) || tipoSelezionato() != QLatin1String("ReteC_Bas"))
        return;
    l.setReteCBGr();
    clsReti* network = l.curReteCB;
    if (!network || network->Tipo == QLatin1String("RS485"))
        return;
    cad()->ColoraOggetto(clsGRAVIK::oLayerC_Bas, network->IDGrafico, clsGRAVIK::oColSelected);
    l.VisMasterCB(network->IDGrafico);
    setMode(QStringLiteral("SelMaster"));
}

void frmPianta::clickSelMaster(double x, double y)
{
    clsLayer& l = *layer();
    if (!pick(x, y, false) || tipoSelezionato() != kUnita)
        return;
    l.setUiGr();
    clsIndoorUnit* unit = l.curui;
    if (!unit || unit->IDCanBus == QLatin1String("-"))
        return;
    unit->MyFatherAddress = unit->MyAddress;
    cad()->ColoraOggetto(clsGRAVIK::oLayerBlocchi, unit->IDGrafico, 22);
    l.curMaster = unit;
    l.VisMasterSon(unit->IDGrafico);
}

void frmPianta::clickAddSlave(double x, double y)
{
    clsLayer& l = *layer();
    if (!l.curMaster || l.curMaster->nSlave > 9)
        return;
    if (!pick(x, y, false) || tipoSelezionato() != kUnita)
        return;
    l.setUiGr();
    if (!l.curui)
        return;
    l.addSlave();
    l.VisMasterSon(l.curMaster->IDGrafico);
}

void frmPianta::clickAltroTasto(double x, double y)
{
    clsLayer& l = *layer();
    if (associazione_) {
        if (!pick(x, y, false) || tipoSelezionato() != kUnita)
            return;
        l.setUiGr();
        if (!l.curui)
            return;
        l.curui->MyFatherAddress = -1;
        cad()->ColoraOggetto(clsGRAVIK::oLayerBlocchi, l.curui->IDGrafico, 20);
        return;
    }
    pick(x, y, true);
    const QString tipo = tipoSelezionato();
    if (tipo == QLatin1String("Locale"))
        l.setUILocale(cad()->IDSelected, 1);
    else if (tipo == QLatin1String("LocaleDR")) {
        l.setLocaleGr();
        // Without a room behind the polygon there is nothing for the dialog to edit.
        if (!l.curLocale)
            return;
        FinestreCollegate::mostraLocale(QStringLiteral("update"));
        dopoDialogo();
    } else if (tipo == kUnita) {
        std::string id = cad()->IDSelected.toStdString();
        dbGraf().ColorEntity(id, 15);
        double angle = 90;
        cad()->ruotaOggetto(angle, cad()->layerSelected, cad()->IDSelected);
        dbGraf().SetCurrentLayer(cad()->layerSelected);
        dbGraf().RedrawLayer();
    } else if (tipo != QLatin1String("Nothing"))
        forms::Beep();
}
