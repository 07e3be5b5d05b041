// The drawing adapter: wraps one drawing engine (`schema`) and maps a floor plan onto it.
//
// A plan sheet is six drawing layers, each kept in its own layer file next to the project
// database: the file base passed as `nome` (folder, separator and "L" + seven-digit layer id)
// followed by a suffix per drawing layer (see kSuffix* below). The adapter opens and closes the
// plan, wiring and temporary sheets, loads the palette, attaches the background drawing, greys
// and restores the plan for the network view and switches sheets on and off. It also keeps the
// current selection and the snap and grid steps, and picks, snaps, moves, rotates, colours and
// deletes entities for the plan window and the layer model.
//
// The adapter never creates or frees the engine: its owner sets `schema` (and, for a shown
// drawing, `view`) and may rebind them between calls. Members other than ChiudiFoglioSchema
// let an engine error (grvocx::GrvocxError) reach their caller.
#pragma once

#include "drawing/DrawingView.h"
#include "drawing/MessageLine.h"
#include "drawing/ScratchLayer.h"
#include "drawing/clsLayerSheet.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace grvocx
{
class Grvocx;
}
class clsTraduzioni;
class clsIndoorUnit;
class clsBuffer;

class clsGRAVIK
{
  public:
    clsGRAVIK();
    ~clsGRAVIK();
    clsGRAVIK(const clsGRAVIK&) = delete;
    clsGRAVIK& operator=(const clsGRAVIK&) = delete;

    // --- public fields, in the order the owners know them ------------------------------------
    grvocx::Grvocx* schema = nullptr; // the engine every member calls; set by the owner
    float oSnapVal = 0.8f;            // object-snap distance (kept; no member snaps to objects)
    bool osnapSuLinea = true;         // object snap onto lines (kept; no member snaps to objects)
    float SnapVal = 0.5f;             // snap step in drawing units; 0 or less: no snapping
    float GridVal = 10.0f;            // grid step in drawing units
    bool Ortho = false;               // orthogonal drawing, read by the room drawing
    QString IDSelected;               // entity id of the selection; empty for none
    int16_t layerSelected = 0;        // drawing layer of the selection; 0 for none
    int16_t nLayers = 7;              // sheet-table entries the searches visit (1 to nLayers)
    double ScX = 1;                   // block scale: drawing units per metre of the layer's unit
    double ScY = 1;
    clsTraduzioni* Traduzioni = nullptr; // message texts; the global service when not set
    MessageLine* Text = nullptr;         // message line of the hosting window; may be none
    DrawingView* view = nullptr;         // the window showing the engine; may be none

    // --- drawing layers and colours ----------------------------------------------------------
    static constexpr int16_t oLayerBase = 1;
    static constexpr int16_t oLayerTemp = 2;
    static constexpr int16_t oLayerEtichette = 4;
    static constexpr int16_t oLayerLoc = 5;
    static constexpr int16_t oLayerWiring = 10;
    static constexpr int16_t oLayerC_Bas = 18;
    static constexpr int16_t oLayerT_Lan = 19;
    static constexpr int16_t oLayerBlocchi = 20;
    static constexpr int16_t oLayerUt = 30; // the grid
    static constexpr int16_t oLayerTemp1 = 101;
    static constexpr int16_t oLayerTemp2 = 102;

    static constexpr int32_t oColSelected = 1;
    static constexpr int32_t oColEtichette = 1;
    static constexpr int32_t oColPostCollettore = 2;
    static constexpr int32_t oColBlocchi = 3;
    static constexpr int32_t oColBase = 5;
    static constexpr int32_t oColSanitari = 6;
    static constexpr int32_t oColErrore = 6;
    static constexpr int32_t oColWiring = 7;
    static constexpr int32_t oColGrigio = 20;
    static constexpr int32_t oColLoc = 31;

    // --- the layer drawing file set: base + suffix + ".dbf" / ".ndx" -------------------------
    static constexpr const char* kSuffixBlocchi = "_Blocchi";     // 20
    static constexpr const char* kSuffixEtichette = "_Etichette"; // 4
    static constexpr const char* kSuffixUt = "_Ut";               // 30
    static constexpr const char* kSuffixCBas = "_CBas";           // 18
    static constexpr const char* kSuffixTLan = "_TLan";           // 19
    static constexpr const char* kSuffixLoc = "_Loc";             // 5
    static constexpr const char* kSuffixBase = "_base";           // 1
    static constexpr const char* kSuffixTemp = "_Temp";           // 2
    static constexpr const char* kSuffixTemp1 = "_Temp1";         // 101
    static constexpr const char* kSuffixTemp2 = "_Temp2";         // 102
    static constexpr const char* kSuffixWiring = "_Wiring";       // 10
    // Every suffix of a layer's file set, for the code that copies and deletes layers.
    static const std::array<const char*, 11>& fileSuffixes();

    // The block library below the application folder (percorsoApp).
    static QString blockLibraryPath();

    // --- sheet table (entries 1 to 10) ---------------------------------------------------------
    int16_t oLayerValue(int16_t n) const;
    QString oLayerName(int16_t n) const;
    int16_t oLayerVisible(int16_t n) const;
    int16_t oNLayer() const { return nLayers; }
    // The whole entry n; std::out_of_range outside 1 to 10.
    const clsLayerSheet& sheet(int16_t n) const;

    // --- sheets ------------------------------------------------------------------------------
    // Opens the plan sheet of file base nome on the background colour (bkr, bkg, bkb). Missing
    // layer files are created; a new blocks file is filled with the block library. `meanwhile`,
    // when given, runs on this thread while the large files are read, and must not touch the
    // drawing engine; its failure is thrown once the sheet is open.
    void ApriFoglioSchema(const QString& nome, int16_t bkr, int16_t bkg, int16_t bkb,
                          const std::function<void()>& meanwhile = {});
    // Unbinds the six plan files, writing what changed. Never throws: false when a file could
    // not be written (every file is still closed, what could not be written dropped; the first
    // failure's words in `causa` when given), or when no engine is bound.
    bool ChiudiFoglioSchema(const QString& nome, QString* causa = nullptr);
    // Drops what changed on the six plan files since they were last written, so that a close
    // that follows writes nothing: the files keep the drawing of the last save, which matches
    // the rows it committed. For a sheet closed without a save.
    void scartaModifiche();
    // Rebuilds the wiring file (nome + "_Wiring") from the block library and makes layer 10
    // current. The background is always 240, 240, 240.
    void ApriFoglioWiring(const QString& nome, int16_t bkr, int16_t bkg, int16_t bkb);
    // Lets layer 10 go of the wiring file without writing it (its files are deleted next).
    void ChiudiFoglioWiring(const QString& nome);
    // A fresh temporary layer (2, nome + "_Temp") holding the drawing NomeFileBgk, bound for as
    // long as the caller keeps what this returns.
    [[nodiscard]] ScratchLayer ApriFoglioTemp(const QString& nome, const QString& NomeFileBgk);
    // Fresh files for the two room-division layers 101 and 102, bound for as long as the caller
    // keeps what this returns (the division's life); layer 1 current afterwards.
    using AreaDivisioni = std::pair<ScratchLayer, ScratchLayer>;
    [[nodiscard]] AreaDivisioni ClearAreaDivisioni(const QString& nome);
    // Fresh empty files for layers 20, 1, 4, 30, 18, 19 (the rooms file is kept).
    void clearDrawing(const QString& nome);
    void redraw();
    void redrawWiring();
    void SetColor();
    // Shows the DXF file as the background ("BackDwg"); an empty or missing file removes it.
    void setBackGround(const QString& nomeFileBKG);
    void xColorLayer();
    void xReDefLayer();
    void xLayerVisible(int16_t n, int16_t valore);
    void xLayerVisibleName(const QString& n, int16_t valore);
    // "layerBase", "layerEtichette", "layerLoc", "LayerC_Bas", "LayerT_Lan", "layerBlocchi",
    // "LayerUt" by layerSelected; "Nothing" otherwise.
    QString getNomeLayerSelezionato() const;
    // Shows the text of a message code in the message line.
    void SetMSG(const QString& cod);
    // Members the owners call that have nothing to do.
    void AggiornaBlocco(clsIndoorUnit* curui, clsBuffer& buffer);
    void CopyPianta(const QString& nome, const QString& NomeFileBgk);
    void ApriFoglioPiping(const QString& nome, int16_t bkr, int16_t bkg, int16_t bkb);
    void ChiudiFoglioPiping(const QString& nome);

    // --- picking, snapping, moving, rotating, grid --------------------------------------------
    // Selects the first entity at the point (blocks, C-Bus, t-LAN, rooms, in sheet order);
    // colours it when Colora is non-zero (colour 1 when colore is -1). False: no selection.
    bool RicercaEntity(double& x, double& y, int16_t Colora, int32_t colore);
    void ColoraOggetto(int16_t layer, const QString& iden, int32_t colore);
    // True when a block lies at the point.
    bool esisteBlocco(double& x, double& y);
    // Puts the point on the snap step, in place.
    void Snappa(double& x, double& y) const;
    // Interactive move of the block id (insertion point X1, Y1) on drawing layer `layer`: the
    // user picks the new point, which is snapped; the block, its attributes and the ends of the
    // C-Bus and t-LAN lines at the old point move there. Xmove, Ymove receive the new point, or
    // X1, Y1 when the input was cancelled or the block was not found (nothing moved).
    void spostaOggetto(double& X1, double& Y1, const QString& layer, const QString& id, double& Xmove,
                       double& Ymove);
    // Moves an entity by (dx, dy) without interaction: a block with its attributes and the ends
    // of the network lines attached to it, or both ends of a line. False: nothing moved.
    bool spostaOggettoArrow(double& dx, double& dy, const QString& layer, const QString& id);
    // Adds Rot degrees to the rotation of the block id (attributes turn with it). Only blocks
    // turn: an id picked on any other layer than 20 names no block, whatever block bears the
    // same number there, and nothing turns.
    void ruotaOggetto(double& Rot, int16_t layer, const QString& id);
    void ruotaOggettoArrow(double& Rot, int16_t layer, const QString& id);
    bool ColoraPipeLenght(const QString& LineCode, int16_t Colora);
    bool SavePipeLenght(const QString& LineCode, const QString& lenght);
    // Erases and deletes an entity: the selected one when id is empty and layer is -1 (both
    // are then written back).
    void Cancella(QString& id, int16_t& layer);
    // Rebuilds the grid lines (layer 30) across the shown window and paints them over what is
    // shown; the caller regenerates the view to take the old lines off. nome is not read.
    void DrawGrid(const QString& nome);
    void Zoom(int16_t Flag);

  private:
    clsLayerSheet& entry(int16_t n);
    // One file of a plan sheet: its sheet entry, drawing layer, name and pen, and whether it
    // holds the block library.
    struct PlanFile {
        int16_t n;
        int16_t layer;
        const char* suffix;
        const char* name;
        int color;
        int style;
        bool enable;
        bool withLibrary;
    };
    // Makes the plan file when it is missing, with the block library when it holds it; its
    // layer is then current. True when the file was there.
    bool makePlanFile(const QString& nome, const PlanFile& file);
    // A plan file there before, that holds the library and was bound without it, gets it now.
    void completePlanFile(const PlanFile& file, bool existed);
    // Gives the bound plan file its pen and flags and fills its sheet entry.
    void setUpPlanFile(const QString& nome, const PlanFile& file);
    // Moves the records of entity id on the current layer by (dx, dy): a block with its
    // attribute texts (the entity transforms of grvnttgeo).
    void moveBlockRecords(const std::string& id, double dx, double dy);
    // Moves the ends of the lines of drawing layer `layer` lying within 0.01 of `from`.
    void dragLineEnds(int16_t layer, double fromX, double fromY, double toX, double toY);
    // Turns block id on the current layer by degrees about its insertion point, its attribute
    // texts with it; the cursor must be on the block's INSERT record.
    void rotateBlockRecords(const std::string& id, double degrees);
    clsTraduzioni* translations() const;

    std::array<clsLayerSheet, 10> sheets_;
};
