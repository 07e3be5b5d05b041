// The plan window's toolbar and menu commands: those that choose a mode and those that run at once.
#include "core/FileNonScritto.h"
#include "core/SegnalaErrore.h"
#include "core/Windows.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "drawing/MessageLine.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/dialogs/frmShowLayer.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "grvocx/grvocx.h"
#include "plan/clsBuffer.h"
#include "plan/window/FinestreCollegate.h"
#include "plan/window/SceltaFileDisegno.h"
#include "plan/window/frmPianta.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

// --- toolbar ------------------------------------------------------------------------------------

void frmPianta::cmdIcon_Click(int index)
{
    buffer->resetBuffer();
    // A mode that inserts from the buffer ends with what it inserts: a click would otherwise
    // insert an emptied unit. Only a dialog confirmed below starts one again.
    if (operazione_ == QLatin1String("insertUI") || operazione_ == QLatin1String("SuperMaster"))
        setMode(QStringLiteral("Ready"));
    esegui([this, index] {
        clsLayer* l = layer();
        switch (index) {
        case 0:
            salva();
            break;
        case 1:
            setMode(QStringLiteral("Delete"));
            break;
        case 2:
            if (l)
                l->curui = nullptr;
            FinestreCollegate::mostraUI();
            dopoDialogo();
            if (esitoDialogo == QLatin1String("Conferma"))
                setMode(QStringLiteral("insertUI"));
            break;
        case 3:
            setMode(QStringLiteral("Interface"));
            break;
        case 4:
            setMode(QStringLiteral("SerialCardCB"));
            break;
        case 5:
            setMode(QStringLiteral("C-Bus"));
            break;
        case 6:
            setMode(QStringLiteral("Move"));
            break;
        case 7:
            setMode(QStringLiteral("T-Lan"));
            if (l)
                l->assegnaUI_a_Locali_Area();
            break;
        case 8:
            nuovoSuperMaster();
            break;
        case 9:
            setMode(QStringLiteral("SelMaster"));
            break;
        case 10:
            setMode(QStringLiteral("SelReteCB"));
            break;
        case 11:
            setMode(QStringLiteral("addSlave"));
            break;
        case 12:
            setMode(QStringLiteral("InterfaceT"));
            break;
        case 13:
            setMode(QStringLiteral("InterfaceM"));
            break;
        case 14:
            setMode(QStringLiteral("SerialCardRS485"));
            break;
        case 15:
            setMode(QStringLiteral("RS485"));
            break;
        case 16:
            ridisegna();
            break;
        default:
            break;
        }
    });
    showMode();
}

// --- menus --------------------------------------------------------------------------------------

void frmPianta::mnFiles_Click(int index)
{
    esegui([this, index] {
        switch (index) {
        case 2:
            salva();
            break;
        case 4:
            importaSfondo();
            break;
        case 5:
            esportaDXF();
            break;
        case 6:
            stampaPianta();
            break;
        case 9:
            ridisegna();
            break;
        case 11:
            Unload();
            break;
        default: // 8, Clear: nothing
            break;
        }
    });
}

void frmPianta::mnModifica_Click(int index)
{
    esegui([this, index] {
        switch (index) {
        case 0:
            definisci();
            break;
        case 2:
            setMode(QStringLiteral("Move"));
            break;
        case 3:
            setMode(QStringLiteral("MoveArrow"));
            break;
        case 4:
            setMode(QStringLiteral("Rotate"));
            (*this)(QStringLiteral("txtRot")).SetVisible(true);
            (*this)(QStringLiteral("lbDescr"), 0).SetVisible(true);
            break;
        case 5:
            FinestreCollegate::mostraPipeLenght();
            dopoDialogo();
            break;
        case 7:
            setMode(QStringLiteral("Delete"));
            break;
        case 8:
            ortho();
            break;
        case 9:
            griglia();
            break;
        default:
            break;
        }
    });
    showMode();
}

void frmPianta::mnLocali_Click(int index)
{
    setMode(QStringLiteral("Ready"));
    esegui([this, index] {
        clsLayer* l = layer();
        if (!l)
            return;
        if (index == 0) {
            l->curLocale = nullptr;
            FinestreCollegate::mostraLocale(QStringLiteral("add"));
            dopoDialogo();
            if (esitoDialogo == QLatin1String("Conferma"))
                setMode(QStringLiteral("insertLocale"));
        } else if (index == 1) {
            l->curLocale = nullptr;
            FinestreCollegate::mostraLocale(QStringLiteral("add"), false);
            setMode(QStringLiteral("DrawLocale"));
        } else if (index == 2)
            setMode(QStringLiteral("DivLocale"));
    });
    showMode();
}

void frmPianta::mnUI_Click()
{
    setMode(QStringLiteral("Ready"));
    esegui([this] {
        if (clsLayer* l = layer())
            l->curui = nullptr;
        FinestreCollegate::mostraUI();
        dopoDialogo();
        if (esitoDialogo == QLatin1String("Conferma"))
            setMode(QStringLiteral("insertUI"));
    });
    showMode();
}

void frmPianta::mnUE_Click()
{
    setMode(QStringLiteral("Ready"));
    esegui([this] { nuovoSuperMaster(); });
    showMode();
}

void frmPianta::mnCalcolo_Click(int index)
{
    esegui([this, index] {
        if (index == 0)
            associazioneOn();
        else if (index == 2)
            verifica();
    });
    showMode();
}

void frmPianta::parFiles_Click(int index)
{
    esegui([this, index] {
        if (index == 6)
            schemaElettrico();
        else if (index == 7)
            reportStampato();
        else if (index == 8)
            visibilitaLayer();
    });
}

void frmPianta::mnHelp_Click(int index)
{
    if (index == 0)
        esegui([] { ApriGuida(); });
}

// --- commands that run at once ------------------------------------------------------------------

void frmPianta::nuovoSuperMaster()
{
    // The dialog opens on a new super master, not on the unit picked last.
    if (clsLayer* l = layer())
        l->curui = nullptr;
    FinestreCollegate::mostraUE(QStringLiteral("add"));
    dopoDialogo();
    if (esitoDialogo == QLatin1String("Conferma"))
        setMode(QStringLiteral("SuperMaster"));
}

void frmPianta::dopoDialogo()
{
    if (IsLoaded())
        Activate();
}

void frmPianta::salva()
{
    if (edificio && edificio->curLayer)
        edificio->saveLayer();
}

void frmPianta::importaSfondo()
{
    clsLayer* l = layer();
    clsGRAVIK* c = cad();
    if (!l || !c)
        return;
    const QString file = SceltaFileDisegnoCorrente().Apri(
        this, (*this)(QStringLiteral("mnFiles"), 4).Caption(),
        QStringLiteral("DXF (*.dxf);;") + traduzioni->GetMessage(QStringLiteral("DWG03")));
    if (file.isEmpty())
        return; // cancelled: the background stays as it was
    if (QFileInfo(file).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0) {
        traduzioni->SendMessage(QStringLiteral("DWG01"), forms::msg::Exclamation);
        return;
    }
    if (!QFileInfo::exists(file))
        return;
    // A plan with nothing in it yet shows its new background whole; a plan with a drawing keeps
    // the window the user chose.
    const bool vuoto = dbGraf().fullExtents().empty();
    // The plan keeps the drawing it had under it when the new one cannot be shown.
    const auto rimettiSfondo = [&] {
        try {
            c->setBackGround(l->BackGround);
        } catch (...) {
        }
    };
    try {
        c->setBackGround(file);
    } catch (...) {
        rimettiSfondo();
        throw;
    }
    // A drawing with no entity would put nothing under the plan and leave the user guessing.
    if (const grvocx::Grvocx::Reference* letto = dbGraf().reference("BackDwg");
        !letto || !letto->drawing || letto->drawing->size() == 0) {
        rimettiSfondo();
        traduzioni->SendMessage(QStringLiteral("DWG02"), forms::msg::Exclamation,
                                QDir::toNativeSeparators(file));
        return;
    }
    l->BackGround = file;
    l->BackGroundVisible = 1;
    dbGraf().UpdateNamedLayer("BackDwg");
    if (vuoto && !dbGraf().fullExtents().empty())
        dbGraf().ZoomMode(0);
}

void frmPianta::esportaDXF()
{
    const QString proposto = percorsoApp + QStringLiteral("Plants.dxf");
    QString file = SceltaFileDisegnoCorrente().Salva(this, (*this)(QStringLiteral("mnFiles"), 5).Caption(),
                                                     proposto, QStringLiteral("DXF (*.dxf)"));
    if (file.isEmpty())
        return; // cancelled: nothing is written
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".dxf");
    // Yes replaces the file only once the whole export is in its place (the one writer of users'
    // files): a full disk or a file that may not be written leaves it as it was.
    if (QFileInfo::exists(file) &&
        traduzioni->SendMessage(QStringLiteral("005"), forms::msg::YesNo) != forms::msg::Yes)
        return;
    // The grid follows the window shown and is no part of the drawing: it is taken out for the
    // export and drawn again over the window after it, however the export ends.
    const auto rimettiGriglia = [this] {
        if (grid_)
            esegui([this] { ridisegnaGriglia(); });
    };
    grvocx::Grvocx& engine = dbGraf();
    try {
        if (const grvocx::DrawingLayer* grid = engine.layer(clsGRAVIK::oLayerUt); grid && grid->bound()) {
            engine.SetCurrentLayer(clsGRAVIK::oLayerUt);
            for (size_t n = grid->records().size(); n > 0; --n) {
                engine.SeekEntity("E");
                if (!engine.Found())
                    break;
                engine.DeleteEntity("E", engine.GetEntityId());
                engine.CommitDeletes();
            }
        }
        engine.SetCurrentLayer(2);
        engine.ExportDxf(file.toStdString());
    } catch (const std::exception& errore) {
        rimettiGriglia();
        SegnalaFileNonScritto(QStringLiteral("Fin11"), errore, file);
        return;
    }
    rimettiGriglia();
}

void frmPianta::stampaPianta()
{
    const grvocx::Rgb before = dbGraf().backgroundColor();
    dbGraf().SetBackgroundColor(255, 255, 255);
    try {
        FinestreCollegate::mostraStampaPianta();
    } catch (...) {
        dbGraf().SetBackgroundColor(before.r, before.g, before.b);
        throw;
    }
    dbGraf().SetBackgroundColor(before.r, before.g, before.b);
    dopoDialogo();
}

void frmPianta::ridisegna()
{
    if (clsGRAVIK* c = cad(); c && c->schema) {
        c->redraw();
        c->schema->Regenerate();
    }
}

void frmPianta::definisci()
{
    clsLayer* l = layer();
    if (!l)
        return;
    const QString tipo = tipoSelezionato();
    if (tipo == QLatin1String("Tubazione") || tipo == QLatin1String("Nothing") ||
        tipo == QLatin1String("Giunto")) {
        setMode(QStringLiteral("Ready"));
    } else if (tipo == QLatin1String("UnitaInterna")) {
        // A super master is edited in its own dialog, as a click on it does.
        l->setUiGr();
        modificaUnitaCorrente();
    } else if (tipo == QLatin1String("UnitaEsterna")) {
        l->setUeGr();
        if (!l->curUE)
            return;
        FinestreCollegate::mostraUE(QStringLiteral("update"));
        dopoDialogo();
        if (l->curUE)
            l->aggiornaUE(*buffer);
    } else if (tipo == QLatin1String("Locale") || tipo == QLatin1String("LocaleDR")) {
        l->setLocaleGr();
        if (!l->curLocale)
            return;
        FinestreCollegate::mostraLocale(QStringLiteral("update"));
        dopoDialogo();
    }
}

void frmPianta::ortho()
{
    QAction* item = (*this)(QStringLiteral("mnModifica"), 8).action();
    item->setChecked(!ortho_);
    ortho_ = !ortho_;
    if (clsGRAVIK* c = cad())
        c->Ortho = ortho_;
}

void frmPianta::griglia()
{
    QAction* item = (*this)(QStringLiteral("mnModifica"), 9).action();
    clsGRAVIK* c = cad();
    if (grid_) {
        grid_ = false;
        item->setChecked(false);
        if (c)
            c->xLayerVisible(3, 0);
    } else {
        grid_ = true;
        item->setChecked(true);
        ridisegnaGriglia();
    }
}

void frmPianta::associazioneOn()
{
    clsGRAVIK* c = cad();
    if (!c || !layer())
        return;
    c->xColorLayer();
    c->redraw();
    (*this)(QStringLiteral("PicIcon"), 1).SetVisible(true);
    (*this)(QStringLiteral("PicIcon"), 1).widget()->raise();
    associazione_ = true;
    // The network view hid every sheet's grid; the window's grid stays while its item is checked.
    if (grid_)
        ridisegnaGriglia();
    txtMSG().setText(traduzioni->GetMessage(QStringLiteral("Inf06")));
    setMode(QStringLiteral("SelReteCB"));
}

void frmPianta::verifica()
{
    clsLayer* l = layer();
    clsGRAVIK* c = cad();
    if (!l || !c)
        return;
    // The check rewrites the units' DIP switches: they are saved as checked.
    l->ControlloReti();
    l->saveLayer();
    FinestreCollegate::mostraRepControllo();
    fineAssociazione();
    dopoDialogo();
}

void frmPianta::fineAssociazione()
{
    // The mode, its bar and its grey pens end together: the screen shows the view the mode
    // says it is in.
    associazione_ = false;
    (*this)(QStringLiteral("PicIcon"), 1).SetVisible(false);
    clsGRAVIK* c = cad();
    if (!c || !c->schema)
        return;
    c->xReDefLayer();
    c->redraw();
    if (grid_)
        ridisegnaGriglia();
}

void frmPianta::schemaElettrico()
{
    clsLayer* l = layer();
    if (!l)
        return;
    // Checked first, then saved: the wiring reads the DIP switches the check wrote.
    l->ControlloReti();
    l->saveLayer();
    FinestreCollegate::mostraRepControllo();
    dopoDialogo();
    FinestreCollegate::mostraWiring(edificio->codProgetto, edificio->NomeLayer());
    dopoDialogo();
}

void frmPianta::reportStampato()
{
    clsLayer* l = layer();
    if (!l)
        return;
    l->ControlloReti();
    l->saveLayer();
    FinestreCollegate::mostraReport(edificio->codProgetto, l->NomeLayer);
    dopoDialogo();
}

void frmPianta::visibilitaLayer()
{
    Windows::Get<frmShowLayer>().ShowModal();
    dopoDialogo();
}
