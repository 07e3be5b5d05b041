// The drawing engine: one instance per drawing window, no state shared between instances.
//
// An engine holds numbered drawing layers, each bound to a layer file (see layer_file.h and
// record.h for the file and its rows), a table of block definitions, reference drawings shown
// under named layers, a palette, and one record cursor that works on the current layer.
// Members are named as the program calls them. Every failure a caller may have to show is a
// GrvocxError; a call that only asks (SeekEntity, PickEntity) answers through Found instead.
//
// The model has no widgets. A view registers a GrvocxObserver to learn what to repaint, reads
// the layers through layer()/layers(), and answers point input by installing a PointInput.
#pragma once

#include "grvocx/drawing_layer.h"
#include "grvocx/dxf.h"
#include "grvocx/entity_geometry.h"
#include "grvocx/error.h"
#include "grvocx/point_input.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace grvocx
{

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// What a view needs to hear from the model. All calls come synchronously from the member that
// caused them.
class GrvocxObserver
{
  public:
    virtual ~GrvocxObserver() = default;
    virtual void recordsChanged(int layer) {}  // records of a layer changed
    virtual void redrawRequested(int layer) {} // RedrawLayer; -1: Regenerate
    virtual void screenCleared() {}            // ClearScreen, NewDrawing
    virtual void entityColored(int layer, const std::string& id, int color) {}
    virtual void displayChanged() {}                        // pens, palette, named layers
    virtual void writeFailed(const std::string& message) {} // a flush at destruction failed
};

class Grvocx
{
  public:
    Grvocx();
    // Writes every pending change; a failure goes to the observers and to stderr.
    ~Grvocx();
    Grvocx(const Grvocx&) = delete;
    Grvocx& operator=(const Grvocx&) = delete;

    // --- files ---------------------------------------------------------------------------
    // Writes pending changes, then empties everything: layers, blocks, references, state.
    void NewDrawing();
    // Later record calls use the layer. Making another layer current leaves the cursor on no
    // record (one cursor per engine); making the same layer current again keeps it.
    void SetCurrentLayer(int layer);
    int CurrentLayer() const { return current_; }
    // New empty files base.dbf and base.ndx, replacing any; the current layer is bound to them.
    // mode (50, 200, 250) was a size hint of the original files and is not needed.
    void CreateLayerFile(const std::string& base, int mode);
    // Binds the current layer to an existing file set; the empty text unbinds (after writing).
    void BindLayerFile(const std::string& base);
    // Binds and gives the layer its display name (a named layer, case ignored).
    void AttachLayerFile(const std::string& base, const std::string& displayName);
    // Reads a DXF into the current layer: its blocks become definitions (kept in the layer
    // file and known to InsertBlock), its entities records. Throws for DWG and bad files.
    void LoadDrawing(const std::string& path);
    // Writes the pending changes of every layer.
    void Flush();

    // --- settings ------------------------------------------------------------------------
    void SetLayerPen(const std::string& namedLayer, int color, int style);
    void SetLayerFlags(int flags);
    void SetSheetStyle(int style) { sheetStyle_ = style; }
    void SetSheetFlag(int flag) { sheetFlag_ = flag; }
    void SetBackgroundColor(int r, int g, int b);
    void SetPaletteColor(int index, int r, int g, int b);
    void GetPenColor(int pen, int& r, int& g, int& b) const;
    void SetPenWidth(int pen, double width);
    void UsePenWidths(int use) { usePenWidths_ = use != 0; }
    void SetColorMode(int mode) { colorMode_ = mode; }
    void SetDisplayMode(int mode) { displayMode_ = mode; }
    void SetUnitLimits(double a, double b, double c, double d, double e, double f, double g, double h);

    // --- named layers and reference drawings --------------------------------------------
    void ShowNamedLayer(const std::string& name, int visible);
    bool IsNamedLayerVisible(const std::string& name) const;
    // Removes the reference drawing of that name; for a layer file it only clears the screen.
    void ClearNamedLayer(const std::string& name);
    // Shows the DXF at path under the named layer, drawn in the colour index (option property 1).
    void AttachReferenceDrawing(const std::string& unused, const std::string& path, const std::string& name,
                                int colorIndex);
    // Reads the reference drawing of that name again from its file.
    void UpdateNamedLayer(const std::string& name);
    int OpenDrawingHandle(const std::string& path);
    void GetDrawingMaxPoint(int handle, double& x, double& y) const;
    void GetDrawingMinPoint(int handle, double& x, double& y) const;

    // --- records of the current layer ----------------------------------------------------
    void SeekEntity(const std::string& key);
    // Cursor on the entity at (x, y): polygons on their inside, blocks on their extents,
    // lines within the pick aperture. mode is not used.
    void PickEntity(double& x, double& y, int mode = 0);
    bool Found() const { return found_; }
    std::string GetEntityId() const; // "" when the cursor is on no record
    std::string GetField(const std::string& name) const;
    void SetField(const std::string& name, const std::string& value);
    void NextRecord(int steps = 1);
    bool EndOfRecords() const;
    void ColorEntity(const std::string& id, int color);
    // Marks the entity's records (and, for "E", its "P" vertex records) for deletion.
    void DeleteEntity(const std::string& section, const std::string& id);
    void CommitDeletes();
    // New entities; an empty id lets the engine number the entity. The cursor ends on the new
    // entity's record, so GetEntityId gives its id.
    void AddLine(const std::string& id, double x1, double y1, double x2, double y2);
    void AddText(const std::string& id, double x, double y, const std::string& justification, double height,
                 double widthFactor, double angle, const std::string& text);
    // The INSERT record followed by one record per attribute of the block.
    void InsertBlock(const std::string& id, const std::string& block, double x, double y, double scaleX,
                     double scaleY, double angle, const std::string& text);
    // The id's lines become one polygon: an "E" record and its "P" vertex records.
    void ClosePolygon(std::string& id);
    // mode 1 adds the vertex (x, y) to the polygon's first contour; mode 2 measures: the
    // polygon's "E" record becomes current with its area in VY2.
    void AddPolygonVertex(const std::string& id, int mode, double x, double y);
    // Copies of an entity's records under a handle, to write elsewhere with PutEntityGeometry.
    int GetEntityGeometry(const std::string& id, int mode);
    void PutEntityGeometry(const std::string& id, int handle, int mode);
    void FreeGeometry(int handle);

    // --- point input --------------------------------------------------------------------
    void GetPoint(const std::string& prompt, double& x, double& y);
    // mode 1 rubber-band line, 2 rectangle from the base point.
    void GetPointRubberBand(const std::string& prompt, double& x, double& y, double baseX, double baseY,
                            int mode);
    int LastInputCode() const { return lastInputCode_; }
    // The engine does not own the input; without one every request is cancelled.
    void setPointInput(PointInput* input) { input_ = input; }

    // --- repaint requests (the view does the painting) ----------------------------------
    void RedrawLayer();
    void Regenerate();
    void ClearScreen(int mode = 0);

    // --- DXF export ---------------------------------------------------------------------
    // All bound layers and the blocks they use, as DXF R12.
    void ExportDxf(const std::string& path) const;

    // --- engine services for the split control (grvdll32) --------------------------------
    std::optional<EntityGeometry> LoadEntity(const std::string& id) const;
    // Writes the geometry as an entity with the id on the current layer (under the layer name
    // set by SetLayerName).
    void WriteEntity(const std::string& id, const EntityGeometry& geometry);
    void SetLayerName(const std::string& name) { writeLayerName_ = name.empty() ? "0" : name; }
    void CloseChain(const std::string& id);
    long LastRecordNumber() const; // from 1; 0 when none was added
    void GoToRecord(long recordNumber);
    void DeleteRecord();

    // --- model access for views and tools -----------------------------------------------
    const DrawingLayer* layer(int number) const;
    std::vector<int> layerNumbers() const;
    const BlockDef* findBlock(const std::string& name) const;
    Box blockBox(const BlockDef& block) const;
    Box DrawingExtents() const;
    Rgb paletteColor(int index) const;
    Rgb backgroundColor() const { return background_; }
    double penWidth(int pen) const;
    bool usesPenWidths() const { return usePenWidths_; }
    void setPickAperture(double aperture) { aperture_ = aperture; }
    double pickAperture() const { return aperture_; }
    void addObserver(GrvocxObserver* o);
    void removeObserver(GrvocxObserver* o);

    struct Reference {
        std::string name;
        std::string path;
        int colorIndex = 7;
        DxfDrawing drawing;
    };
    const Reference* reference(const std::string& name) const;

  private:
    DrawingLayer& current();
    const DrawingLayer& current() const;
    const Record& cursorRecord() const;
    size_t add(Record r);
    void addBlocks(const std::vector<BlockDef>& blocks);
    void notifyRecords();
    template <class F> void notify(F&& f)
    {
        for (auto* o : observers_)
            f(*o);
    }

    std::map<int, std::unique_ptr<DrawingLayer>> layers_;
    int current_ = 0;
    bool found_ = false;
    long lastAdded_ = -1;

    std::map<std::string, BlockDef> blocks_; // by upper-cased name
    mutable std::map<std::string, Box> blockBoxes_;
    std::map<std::string, Reference> references_;
    std::map<std::string, bool> namedVisible_;
    std::map<int, EntityGeometry> geometries_;
    int nextGeometry_ = 1;
    std::map<int, Box> drawingHandles_;
    int nextDrawingHandle_ = 1;

    std::array<Rgb, 256> palette_{};
    std::array<double, 256> penWidths_{};
    bool usePenWidths_ = false;
    Rgb background_{0, 0, 0};
    int sheetStyle_ = 0, sheetFlag_ = 0, colorMode_ = 0, displayMode_ = 0;
    std::array<double, 8> unitLimits_{};
    std::string writeLayerName_ = "0";
    double aperture_ = 0.1;

    PointInput* input_ = nullptr;
    int lastInputCode_ = kInputCancelled;
    std::vector<GrvocxObserver*> observers_;
};

// The standard 256-colour palette the engine starts with (index 0 black, 1 red, ... 7 white).
std::array<Rgb, 256> defaultPalette();

} // namespace grvocx
