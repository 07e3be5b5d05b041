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
#include "grvocx/plot_output.h"
#include "grvocx/point_input.h"
#include "grvocx/reference_drawing.h"
#include "grvocx/view_window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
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
    virtual void viewChanged() {}                           // the shown window moved
    // XorDrawEntity: the entity's records as they are now, drawn once in XOR mode.
    virtual void xorDrawRequested(int layer, const std::string& id, int color) {}
};

class Grvocx;

// Entities made as AddLine, AddText and InsertBlock make them, gathered to be added to the
// current layer at once by AddRecords: the table grows once, the layer's indexes follow once
// and the observers are told once, where thousands of single calls would each do all of that.
// Each call checks what the single call checks (a defined block, finite numbers, texts that
// fit their fields, ids of at most 20 characters) and throws before the batch changes. An
// entity with an empty id is numbered when the batch is added, as it would have been had it
// been added alone at that point.
class RecordBatch
{
  public:
    // Blocks are looked up in the engine's definitions.
    explicit RecordBatch(const Grvocx& engine) : engine_(&engine) {}

    // Each returns the entity's number in the batch, from 0.
    size_t AddLine(const std::string& id, double x1, double y1, double x2, double y2);
    size_t AddText(const std::string& id, double x, double y, const std::string& justification, double height,
                   double widthFactor, double angle, const std::string& text);
    size_t InsertBlock(const std::string& id, const std::string& block, double x, double y, double scaleX,
                       double scaleY, double angle, const std::string& text);

    // The records of an entity, its first record first (an INSERT, then its attributes):
    // fields may still be changed before the batch is added.
    std::span<Record> entity(size_t n);
    size_t entities() const { return starts_.size(); }
    size_t records() const { return records_.size(); }
    // Room for that many records, so that a large batch is not moved as it grows.
    void reserve(size_t records) { records_.reserve(records); }

  private:
    friend class Grvocx;
    size_t startEntity(size_t first);

    const Grvocx* engine_;
    std::vector<Record> records_;
    std::vector<size_t> starts_; // the first record of each entity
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
    // Empties everything as NewDrawing does without writing anything: for a drawing whose files
    // are deleted next, which a later write (of the engine's end, say) would make again.
    void DiscardDrawing();
    // Later record calls use the layer. Making another layer current leaves the cursor on no
    // record (one cursor per engine); making the same layer current again keeps it.
    void SetCurrentLayer(int layer);
    int CurrentLayer() const { return current_; }
    // New empty files base.dbf and base.ndx, replacing any; the current layer is bound to them.
    // mode (50, 200, 250) was a size hint of the original files and is not needed.
    void CreateLayerFile(const std::string& base, int mode);
    // Binds the current layer to an existing file set; the empty text unbinds (after writing).
    void BindLayerFile(const std::string& base);
    // Unbinds the layer without writing what it holds, which is dropped with the binding: how
    // a tool lets go of its work layer, or the program of files it deletes next. Writes
    // nothing, so a file that can no longer be written leaves nothing bound. The current layer
    // stays current; a layer never made is left alone.
    void ReleaseLayer(int layer);
    // Binds and gives the layer its display name (a named layer, case ignored).
    void AttachLayerFile(const std::string& base, const std::string& displayName);
    struct LayerFileBinding {
        int layer;
        std::string base;
        std::string displayName;
    };
    // AttachLayerFile for each listed layer (made when missing) in the order listed, the files
    // read side by side. A file that cannot be read stops the binding at its place in the list:
    // the layers before it are bound, it keeps what it had, those after it are let go unbound,
    // and its error is thrown. An empty file name, or a layer listed twice, throws before
    // anything changes. The current layer stays current. `meanwhile`, when given, runs on the
    // calling thread while the files are read (the rows a drawing goes with, read from their
    // database): it must not touch the engine. A file's failure is thrown before its failure,
    // which is thrown once the files are bound.
    void AttachLayerFiles(std::span<const LayerFileBinding> files,
                          const std::function<void()>& meanwhile = {});
    // Reads a DXF into the current layer: its blocks become definitions (kept in the layer
    // file and known to InsertBlock), its entities records. Throws for DWG and bad files.
    void LoadDrawing(const std::string& path);
    // Writes the pending changes of every layer.
    void Flush();
    // The caller wrote the layer's records to its file set itself (writeLayerFile of what
    // records() holds): nothing of the layer is pending any more.
    void MarkWritten(int layer);

    // --- settings ------------------------------------------------------------------------
    void SetLayerPen(const std::string& namedLayer, int color, int style);
    void SetLayerFlags(int flags);
    // Makes the current layer a guide (or not): drawn, but left out of DrawingExtents.
    void SetLayerGuide(bool guide);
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
    bool IsNamedLayerVisible(std::string_view name) const;
    // Every named layer shown or hidden so far, by its upper-cased name (the others are shown).
    const std::map<std::string, bool>& namedLayerVisibility() const { return namedVisible_; }
    // Removes the reference drawing of that name; for a layer file it only clears the screen.
    void ClearNamedLayer(const std::string& name);
    // Shows the DXF at path under the named layer, drawn in the colour index (option property 1).
    void AttachReferenceDrawing(const std::string& unused, const std::string& path, const std::string& name,
                                int colorIndex);
    // Reads the reference drawing of that name again from its file when the file changed, and
    // shows it (a full redraw).
    void UpdateNamedLayer(const std::string& name);
    // Learns the extents of the DXF at path. The drawing read is kept for the next attach of
    // the same unchanged file, so that showing a background reads its file once.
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
    // Adds the entities of the batch to the current layer, in their order, as the single calls
    // would add them one by one: the same records and ids, the cursor on the last entity's
    // first record. A layer without a file refuses the batch whole. The batch is left empty.
    void AddRecords(RecordBatch&& batch);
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
    PointInput* pointInput() const { return input_; }

    // --- repaint requests (the view does the painting) ----------------------------------
    void RedrawLayer();
    void Regenerate();
    void ClearScreen(int mode = 0);

    // --- the shown window (kept here, so that a window-less engine zooms too) -------------
    // Shows the window (corners in any order) at the view's proportions; the window before
    // it is remembered for ZoomPrevious.
    void ZoomWindow(double x1, double y1, double x2, double y2);
    // 0 the whole drawing, 1 twice as far, 2 twice as close (about the centre), -1 a window
    // the user picks with two points (a cancelled point changes nothing).
    void ZoomMode(int mode);
    void ZoomPrevious();
    // xmin, ymin, xmax, ymax of the shown window; the last two get its width and height in
    // device pixels.
    void GetViewWindow(double& x1, double& y1, double& x2, double& y2, double& width, double& height) const;
    void XorDrawEntity(const std::string& id, int color);
    // The number of the window that shows the engine (0 without one).
    int32_t WindowHandle() const { return windowHandle_; }
    // The engine's device handle (see device_handle.h).
    int32_t DeviceHandle();

    // For the view: its size in pixels (the window shown stays in sight), its window
    // number, and the moves the user makes (wheel, drag; remembered for ZoomPrevious when
    // remember is set).
    void setViewport(int width, int height);
    int viewportWidth() const { return viewportW_; }
    int viewportHeight() const { return viewportH_; }
    void setWindowHandle(int32_t handle) { windowHandle_ = handle; }
    void setViewWindow(const Box& window, bool remember = true);
    const Box& viewWindow() const;
    // The window Zoom all shows at the view's size: the whole drawing, references included,
    // with its border.
    Box wholeWindow() const;
    // Makes the window shown the chosen one when nobody chose one yet: the whole drawing as it
    // is now stays on screen when the drawing grows or shrinks. A user's point is read on a held
    // window, so that the view never moves under the points the user gives.
    void holdViewWindow();
    ViewTransform viewTransform() const;
    // The drawing's extents as the view shows them: every layer and the reference drawings
    // shown. Everything that covers "the whole drawing" goes through this: Zoom all, a plot of
    // the whole drawing, the print and preview of it.
    Box fullExtents() const;
    const std::array<double, 8>& unitLimits() const { return unitLimits_; }
    int colorMode() const { return colorMode_; }

    // --- plotting (device units vertical first, as the print job passes them) ------------
    void SetOutputMode(int mode) { outputMode_ = mode; }
    int outputMode() const { return outputMode_; }
    // The output registered under handle (plot_output.h); 0 selects none.
    void SetOutputDC(int64_t handle);
    // 1: plot to the screen output (see setScreenOutput) instead of the device; 0: back.
    // Switching it off tells the screen output that the job is over (PlotOutput::finish).
    void SetScreenOutput(int on);
    // Where SetScreenOutput(1) plots; the view installs one (a PDF file).
    void setScreenOutput(PlotOutput* output) { screenOutput_ = output; }
    // what is 4 (the page); which 3 gives its width, 4 its height, in device units.
    double GetDeviceSize(int what, int which) const;
    // A drawing point to device units of the output, with the transform of the last plot, or
    // of the screen when nothing was plotted since the output was chosen.
    void WorldToDevice(double& x, double& y) const;
    // The window (all zero: the whole drawing, fullExtents) as large as fits into the rectangle, centred;
    // the corners come back as the window the rectangle shows.
    void PlotWindow(double top, double left, double bottom, double right, double& x1, double& y1, double& x2,
                    double& y2, int flag);
    // The window at 1 : scale, one drawing unit being unitMm millimetres, its top-left corner
    // on (top, left); the corners come back as the window plotted.
    void PlotAtScale(double top, double left, double& x1, double& y1, double& x2, double& y2, double unitMm,
                     double scale);
    // style: 1 bold, 2 italic, 4 underline.
    void SetDeviceFont(const std::string& name, double points, int unused, int style);
    void DrawDeviceText(double y, double x, const std::string& text);
    // The right edge less one of the last plot, in device units: the header frame passes it + 1.
    int GetLastPen() const { return lastPlotRight_ - 1; }
    void DrawDeviceFrame(double top, double left, double bottom, double right, int unused);

    // --- DXF export ---------------------------------------------------------------------
    // All bound layers and the blocks they use, as DXF R12.
    void ExportDxf(const std::string& path) const;

    // --- engine services for the split control (grvdll32) --------------------------------
    std::optional<EntityGeometry> LoadEntity(const std::string& id) const;
    // Writes the geometry as an entity with the id on the current layer, every record under
    // the named layer set by SetLayerName.
    void WriteEntity(const std::string& id, const EntityGeometry& geometry);
    void SetLayerName(const std::string& name) { writeLayerName_ = name.empty() ? "0" : name; }
    void CloseChain(const std::string& id);
    long LastRecordNumber() const; // from 1; 0 when none was added
    void GoToRecord(long recordNumber);
    void DeleteRecord();

    // --- model access for views and tools -----------------------------------------------
    const DrawingLayer* layer(int number) const;
    std::vector<int> layerNumbers() const;
    const BlockDef* findBlock(std::string_view name) const;
    Box blockBox(const BlockDef& block) const;
    // What the block may ink when painted (blockInkExtents).
    Box blockInkBox(const BlockDef& block) const;
    // The extents of every layer but the guides, without the reference drawings: the engine's
    // own entities. "The whole drawing" as the user sees it is fullExtents.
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
        std::shared_ptr<const ReferenceDrawing> drawing;
        std::optional<FileStamp> stamp; // of the file when it was read
    };
    // How reference drawings are read from their files (ReferenceDrawing::read unless set):
    // tests count the reads through it.
    using DrawingReader =
        std::function<std::shared_ptr<const ReferenceDrawing>(const std::filesystem::path&)>;
    void setDrawingReader(DrawingReader reader);
    const Reference* reference(const std::string& name) const;
    std::vector<const Reference*> references() const;

  private:
    DrawingLayer& current();
    const DrawingLayer& current() const;
    const Record& cursorRecord() const;
    size_t add(Record r);
    // WriteEntity with the records' own named layers, or all under namedLayer when given.
    void writeEntity(const std::string& id, const EntityGeometry& geometry, const std::string* namedLayer);
    void addBlocks(const std::vector<BlockDef>& blocks);
    // The layer's pick index built on a thread of its own (DrawingLayer::buildPickingAside).
    void buildPickingAside(DrawingLayer& layer);
    // What binding a layer to its file brings beside its rows: the blocks its file defines,
    // its pick index and the observers told.
    void layerBound(DrawingLayer& layer, int number);
    void notifyRecords();
    template <class F> void notify(F&& f)
    {
        for (auto* o : observers_)
            f(*o);
    }

    std::map<int, std::unique_ptr<DrawingLayer>> layers_;
    int current_ = 0;
    bool found_ = false;
    int lastAdded_ = -1; // the drawing layer of the entity added last

    std::map<std::string, BlockDef> blocks_; // by upper-cased name
    mutable std::map<std::string, Box> blockBoxes_;
    mutable std::map<std::string, Box> blockInkBoxes_;
    std::map<std::string, Reference> references_;
    // The drawing read last by OpenDrawingHandle, for the attach that follows it.
    Reference lastRead_;
    DrawingReader readDrawing_;
    // The drawing at path: the one read last when its file is unchanged, else read now.
    Reference readReference(const std::string& path);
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

    PlotOutput& output() const;
    void showWindow(const Box& window, bool remember);

    mutable Box view_;        // the whole drawing until a window is chosen
    Box asked_;               // the window last chosen, before fitting it to the view
    bool viewChosen_ = false; // by a zoom, a pan or ZoomWindow
    std::vector<Box> viewHistory_;
    int viewportW_ = 800, viewportH_ = 600;
    int32_t windowHandle_ = 0;
    int outputMode_ = 0;
    int64_t outputHandle_ = 0;
    bool screenOutputOn_ = false;
    PlotOutput* screenOutput_ = nullptr;
    std::optional<ViewTransform> lastPlot_;
    int lastPlotRight_ = 0;
    DeviceFont deviceFont_;

    PointInput* input_ = nullptr;
    int lastInputCode_ = kInputCancelled;
    std::vector<GrvocxObserver*> observers_;
};

// The standard 256-colour palette the engine starts with (index 0 black, 1 red, ... 7 white).
std::array<Rgb, 256> defaultPalette();

} // namespace grvocx
