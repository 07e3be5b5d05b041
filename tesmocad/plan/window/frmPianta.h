// The plan window: the editor of one layer of the open project. The browser binds the building's
// drawing adapter to this window's drawing control (dbGraf) and message line (txtMSG), opens the
// layer's sheet there and shows the window modally; closing the window saves the layer, closes
// its sheet and hands the adapter back to the browser's preview.
//
// Most toolbar buttons and menu items only choose the operation mode (operazioneCorrente, shown
// in lbStatus); the work of a mode is done by the next click on the drawing (MouseClick), which
// dispatches on the mode to the layer model, the plant records and the unit, room and network
// dialogs. The other commands run at once (save, redraw, background drawing, DXF export,
// printing, network check, wiring, printed report, layer visibility).
//
// The window hosts the polygon-split control (AUX) that divides rooms and hands it to the layer;
// the control's events reach the window: its status texts go to the message line, and the
// window's commands are disabled while a cut line is drawn.
#pragma once

#include "forms/form.h"

#include <QString>

#include <functional>
#include <memory>

class DrawingView;
class RoomSplitter;
class MessageLine;
class clsGRAVIK;
class clsLayer;
namespace grvocx
{
class Grvocx;
namespace view
{
class GrvocxView;
}
} // namespace grvocx
namespace gravikaux
{
class CMolvexCtrl;
}

class frmPianta : public forms::Form
{
    Q_OBJECT
  public:
    frmPianta();
    ~frmPianta() override;

    // Kept for the start-up code, which empties it; nothing reads it.
    QString nomefile;

    // The drawing control, its window and the message line the browser binds the adapter to.
    grvocx::Grvocx& dbGraf() const { return *engine_; }
    grvocx::view::GrvocxView& vistaGrafica() const { return *view_; }
    DrawingView& vista() const { return *drawingView_; }
    MessageLine& txtMSG() const { return *messageLine_; }
    // The polygon-split control the window hands to the layer.
    gravikaux::CMolvexCtrl& AUX() const { return *aux_; }

    // The road in from the browser: binds the adapter to this window's drawing control and
    // message line, opens the layer's sheet (file base `foglio`) with its background drawing
    // on the window last shown, and loads the layer. umLayer takes the layer's unit.
    void ApriLayer(clsGRAVIK& cad, clsLayer& layer, const QString& foglio);
    // The adapter draws in the layer's unit: its block scale and the engine's unit limits. Any
    // road that inserts blocks into a layer takes them first, since the adapter keeps those of
    // the layer it drew last.
    static void UnitaDelLayer(clsGRAVIK& cad, const clsLayer& layer);
    // The adapter leaves this window's control and message line (when it is still bound).
    void RilasciaAdattatore(clsGRAVIK& cad);

    // Unloads the window without saving the layer: for a layer that could not be opened, or
    // whose save failed and was told.
    void ScaricaSenzaSalvare();

    // The current operation mode and the network association mode.
    const QString& operazioneCorrente() const { return operazione_; }
    bool associazioneAttiva() const { return associazione_; }

    // --- events of the drawing control (the view raises them; tests call them) -------------
    // button 1 is the left button; x, y in drawing units.
    void MouseClick(int button, double x, double y);
    void MouseMove(double x, double y);
    void ViewChanged();

    // --- commands (the toolbar's and menus' Click events) -----------------------------------
    void cmdIcon_Click(int index);
    void mnFiles_Click(int index);
    void mnModifica_Click(int index);
    void mnLocali_Click(int index);
    void mnUI_Click();
    void mnUE_Click();
    void mnCalcolo_Click(int index);
    // Wiring (6), Print (7) and Layers (8) run on a click of the top menu.
    void parFiles_Click(int index);
    void mnHelp_Click(int index);

  protected:
    void OnLoad() override;
    void OnActivate() override;
    bool OnQueryUnload() override;
    void OnUnload() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    class SplitEvents;

    // frmPianta.cpp: controls, layout, status boxes.
    void buildControls();
    void buildToolbar();
    void buildStatusStrip();
    void buildMenus();
    void DisponiControlli();
    void setMode(const QString& mode);
    // A coordinate as the cursor read-out shows it.
    static QString coordinata(double value);
    void showMode();
    void tornaPronto();
    void txtSnapVal_Change();
    void txtSnapVal_Enter();
    void impostaSnap(float value);
    void txtGridVal_Enter();
    void ridisegnaGriglia();
    void abilitaComandi(bool enabled);
    QString fileBase() const;
    // The layer and adapter the window edits; nullptr when the building has none.
    clsLayer* layer() const;
    clsGRAVIK* cad() const;
    // Runs a command; a failure of the database or the drawing engine is told, and the window
    // and the data stay as they were before the failing call.
    // Runs a command, reporting what it throws; false when it failed.
    bool esegui(const std::function<void()>& comando);

    // frmPianta_click.cpp: the click of each mode.
    void clickSinistro(double x, double y);
    void clickAltroTasto(double x, double y);
    void clickPronto(double x, double y);
    // The dialog of the layer's current unit (the super-master dialog for a super master),
    // then the buffer it leaves applied to the unit.
    void modificaUnitaCorrente();
    void clickDividi(double x, double y);
    void clickElimina(double x, double y);
    void clickSposta(double x, double y);
    void clickSpostaFrecce(double x, double y);
    void clickRuota(double x, double y);
    void clickInterfaccia(double x, double y);
    void clickSchedaSeriale(double x, double y);
    void clickSelReteCB(double x, double y);
    void clickSelMaster(double x, double y);
    void clickAddSlave(double x, double y);
    // Whether the tool of `mode` paints rubber bands and pick colours over the picture.
    static bool traccianoSulloSchermo(const QString& mode);
    // Picks at the point; true when something was found. The kind of the selection then comes
    // from the layer.
    bool pick(double x, double y, bool highlight);
    QString tipoSelezionato() const;

    // frmPianta_comandi.cpp: commands that run at once.
    void salva();
    void importaSfondo();
    void esportaDXF();
    void stampaPianta();
    void ridisegna();
    void definisci();
    // The super-master dialog on a new super master; confirmed, the next click places it.
    void nuovoSuperMaster();
    void ortho();
    void griglia();
    void associazioneOn();
    void verifica();
    // Ends the network view: its bar, its grey pens and the mode go together.
    void fineAssociazione();
    void schemaElettrico();
    void reportStampato();
    void visibilitaLayer();
    // After a dialog the window is activated again, as when the dialog closes on screen.
    void dopoDialogo();

    std::unique_ptr<grvocx::Grvocx> engine_;
    grvocx::view::GrvocxView* view_ = nullptr; // owned by the hosted control
    std::unique_ptr<DrawingView> drawingView_;
    std::unique_ptr<MessageLine> messageLine_;
    std::unique_ptr<gravikaux::CMolvexCtrl> aux_;
    std::unique_ptr<SplitEvents> splitEvents_;
    std::unique_ptr<RoomSplitter> splitter_;
    QString operazione_ = QStringLiteral("Ready");
    bool associazione_ = false;
    bool senzaSalvare_ = false;
    bool inClick_ = false; // a click is being handled: a second one waits for no one
    bool ortho_ = true;
    bool grid_ = true;
    // The snap last confirmed (at load or with Enter): a refused text goes back to it.
    float snapConfermato_ = 0.5f;
    QString promptMostrato_; // the point prompt the message line shows, while a point is asked
};
