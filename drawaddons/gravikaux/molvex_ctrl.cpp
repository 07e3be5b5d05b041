/*
 * Implements the split control on the engine found through the device handle. LLScomponiPadre
 * highlights the parent and gets the cut from a given child polygon, a drawn line or a popup
 * choice. It combines the cut with the parent into a PieceSet and releases the work layer.
 * writePieces then deletes and rewrites the parent and the child through WriteEntity and
 * putEntity, while SplitCleanup restores the colour and drops heldParent_ on every exit. PCCut
 * makes the same cut on records alone. The work-file base name is made once at construction, and
 * its files are removed at destruction.
 */
#include "gravikaux/molvex_ctrl.h"

#include "gravikaux/device_table.h"
#include "gravikaux/engine_records.h"
#include "gravikaux/poly_region.h"
#include "gravikaux/polygon_cut.h"
#include "gravikaux/polygon_services.h"

#include <forms/dialogs.h>
#include <grvocx/grvocx.h>
#include <uilib/control/run_modal.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace gravikaux
{

namespace
{

// The work file name: the system makes an empty "FGO<unique>.tmp"; the control keeps the name
// without ".tmp" and puts its .dbf and .ndx beside it.
std::string makeTempBase()
{
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        dir = "/tmp";
    std::string pattern = (dir / "FGOXXXXXX.tmp").string();
    // mkstemps fills in the six X's and keeps the 4-character ".tmp" suffix, creating the file.
    // Only the name is kept, so a valid descriptor is closed at once.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd >= 0)
        close(fd);
    // Strips ".tmp", so "/tmp/FGOab12cd.tmp" becomes "/tmp/FGOab12cd"; the destructor adds each
    // extension back to this base.
    return pattern.substr(0, pattern.size() - 4);
}

// Undoes what LLScomponiPadre set up, on every way out of it, exceptions included.
class SplitCleanup
{
  public:
    SplitCleanup(grvocx::Grvocx& e, int16_t layer, std::string id, NttRecordPtr& held)
        : e_(e), layer_(layer), id_(std::move(id)), held_(held)
    {
    }
    // Runs while an exception unwinds too, so it must not throw. Engine errors are swallowed, and
    // the held parent record is freed last.
    ~SplitCleanup()
    {
        try {
            e_.SetCurrentLayer(layer_);
            e_.ColorEntity(id_, grvocx::kColorByLayer);
        } catch (...) {
            // Restoring a colour must not hide the error that brought us here.
        }
        held_.reset();
    }

  private:
    grvocx::Grvocx& e_;
    int16_t layer_;
    std::string id_;
    // A reference to the control's heldParent_, so the reset in the destructor clears the member
    // itself.
    NttRecordPtr& held_;
};

} // namespace

CMolvexCtrl::CMolvexCtrl() : tempBase_(makeTempBase()) {}

CMolvexCtrl::~CMolvexCtrl()
{
    // The error_code overload of remove does not throw, so a file that was never created just
    // fails quietly.
    std::error_code ec;
    for (const char* ext : {".tmp", ".dbf", ".ndx"})
        std::filesystem::remove(tempBase_ + ext, ec);
}

void CMolvexCtrl::SetDevHandle(int32_t handle)
{
    devHandle_ = handle;
    modified_ = true;
}

void CMolvexCtrl::SetMainHwnd(int32_t window)
{
    mainHwnd_ = window;
    modified_ = true;
}

void CMolvexCtrl::SetParentLayer(const std::string& name)
{
    parentLayer_ = name;
    modified_ = true;
}

void CMolvexCtrl::SetChildLayer(const std::string& name)
{
    childLayer_ = name;
    modified_ = true;
}

// Unlike the property setters, this one leaves modified_ unchanged.
double CMolvexCtrl::SetTolerance(double Tolerance)
{
    const double previous = tolerance_;
    tolerance_ = Tolerance;
    return previous;
}

void CMolvexCtrl::SetEventSink(MolvexEvents* sink)
{
    events_ = sink;
}

void CMolvexCtrl::SetPopupMenus(PopupMenus* menus)
{
    menus_ = menus;
}

void CMolvexCtrl::AboutBox()
{
    // The box runs the event loop, and with it the host's code: through the runner, as every
    // modal loop of a control.
    uilib::RunMessageBox(nullptr, "Gravik Auxiliary Control, Version 1.0", forms::msg::OkOnly,
                         "About Gravik Auxiliary Control");
}

grvocx::Grvocx& CMolvexCtrl::engine()
{
    // Looked up on each call, so a handle changed by SetDevHandle or an engine detached meanwhile
    // is seen at once. A failed lookup throws instead of returning null.
    grvocx::Grvocx* e = DeviceFromHandle(devHandle_);
    if (!e)
        throw grvocx::GrvocxError("device handle " + std::to_string(devHandle_) + " names no drawing engine");
    return *e;
}

int CMolvexCtrl::trackPopup(const std::string& name)
{
    // Used when the host gave no PopupMenus: one static instance shared by all controls.
    static QtPopupMenus qtMenus;
    PopupMenus& menus = menus_ ? *menus_ : qtMenus;
    return menus.TrackPopup(MenuWithTexts(name), mainHwnd_);
}

void CMolvexCtrl::releaseWorkLayer(grvocx::Grvocx& e)
{
    // The cut line is thrown away with the division: it is never written, so a work file that
    // can no longer be written cannot keep it bound, drawn and exported with the plan.
    const grvocx::DrawingLayer* work = e.layer(WorkLayer);
    if (work && work->bound())
        e.ReleaseLayer(WorkLayer);
}

void CMolvexCtrl::putEntity(grvocx::Grvocx& e, const std::string& id, const NttRecord& record)
{
    // A merge is tried only when an entity of this id already exists on the current layer;
    // SeekEntity takes the id with the "E" section prefix.
    e.SeekEntity("E" + id);
    if (e.Found()) {
        NttRecordPtr existing = LoadEntity(e, id, false);
        // A union piece replaces the existing entity with the merged outline. With no set or no
        // union piece, the record is written as an entity of its own under the same id. With
        // several union pieces, the last one taken is used.
        if (auto set = Combine(tolerance_, existing.get(), &record)) {
            NttRecordPtr merged;
            for (int i = 0; i < set->PieceCount(); ++i)
                if (set->PieceCode(i) == kPieceUnion)
                    merged = set->TakePiece(i);
            if (merged) {
                e.DeleteEntity("E", id);
                e.CommitDeletes();
                WriteEntity(e, id, *merged, childLayer_);
                return;
            }
        }
    }
    WriteEntity(e, id, record, childLayer_);
}

int32_t CMolvexCtrl::writePieces(grvocx::Grvocx& e, PieceSet& set, bool swap, int16_t DBPadre,
                                 const std::string& IDPadre, int16_t DBFiglio, const std::string& IDFiglio,
                                 int32_t Flags, int32_t& Ridotto)
{
    SplitPieces pieces = TakeSplitPieces(set);
    // Ridotto is only ever raised to 1 here; LLScomponiPadre sets it to 0 first.
    if (pieces.cutterOutside)
        Ridotto = 1;
    // swap exchanges the roles. When the reference point lies outside a closed outline, the
    // outside piece becomes the child and the inside piece the remainder.
    NttRecordPtr child = std::move(swap ? pieces.outside : pieces.inside);
    NttRecordPtr remainder = std::move(swap ? pieces.inside : pieces.outside);
    if (!child)
        return kSplitNoChild;
    // The parent stays as it was only with kSplitKeepWholeParent and no remainder. Otherwise it is
    // deleted and, when there is a remainder, rewritten under the same id.
    const bool replaceParent = !((Flags & kSplitKeepWholeParent) && !remainder);
    // Find out before the parent goes whether the pieces can be written at all.
    RequireWritableLayer(e, DBFiglio);
    if (replaceParent) {
        RequireWritableLayer(e, DBPadre);
        e.SetCurrentLayer(DBPadre);
        e.DeleteEntity("E", IDPadre);
        e.CommitDeletes();
        if (remainder)
            WriteEntity(e, IDPadre, *remainder, parentLayer_);
    }
    e.SetCurrentLayer(DBFiglio);
    // With kSplitChildGiven the child entity was itself the cut, so its old records go before the
    // child piece is written.
    if (Flags & kSplitChildGiven) {
        e.DeleteEntity("E", IDFiglio);
        e.CommitDeletes();
    }
    // Set even when kSplitChildUnwritten skips the write.
    e.SetLayerName(childLayer_);
    if (!(Flags & kSplitChildUnwritten))
        putEntity(e, IDFiglio, *child);
    return kSplitDone;
}

int32_t CMolvexCtrl::LLScomponiPadre(int16_t DBPadre, const std::string& IDPadre, int16_t DBFiglio,
                                     const std::string& IDFiglio, double xCent, double yCent, int32_t Flags,
                                     int32_t& Ridotto, double SnapVal)
{
    // Reset first so that every return, including the one for a missing engine, leaves a defined
    // value.
    Ridotto = 0;
    grvocx::Grvocx* device = DeviceFromHandle(devHandle_);
    if (!device)
        return kSplitInvalidGeometry;
    grvocx::Grvocx& e = *device;
    int32_t result = kSplitDone;
    bool swap = false;
    bool wholeParentMoved = false;
    std::optional<PieceSet> set;

    e.SetCurrentLayer(DBPadre);
    // Created after switching to the parent's layer and before the highlight, so the colour set
    // next is reset to by-layer on every return or exception.
    SplitCleanup cleanup(e, DBPadre, IDPadre, heldParent_);
    e.ColorEntity(IDPadre, HighlightColor);
    // heldParent_ keeps the parent's records for the duration of the split; the cleanup frees
    // them.
    heldParent_ = LoadEntity(e, IDPadre, false);

    // Each branch reloads the parent after switching back to DBPadre, because other steps move the
    // current layer elsewhere.
    auto loadParent = [&] {
        e.SetCurrentLayer(DBPadre);
        return LoadEntity(e, IDPadre, false);
    };

    try {
        if (Flags & kSplitChildGiven) {
            NttRecordPtr parent = loadParent();
            e.SetCurrentLayer(DBFiglio);
            NttRecordPtr child = LoadEntity(e, IDFiglio, false);
            // A nonzero CheckPolygon result marks the piece as unusable, and nothing is combined.
            if (CheckPolygon(tolerance_, child.get()))
                result = kSplitInvalidGeometry;
            else
                set = Combine(tolerance_, child.get(), parent.get());
        } else {
            const int drawn = DrawCutLine(SnapVal);
            if (drawn == kLineNotStarted) {
                const int command = trackPopup(kNotStartedOptions);
                // With no line started, the popup offers the island around (xCent, yCent) or
                // moving the whole parent; any other command cancels.
                if (command == kCmdWholeIsland) {
                    NttRecordPtr parent = loadParent();
                    NttRecordPtr island;
                    if (RegionFromNttRecord(parent.get(), xCent, yCent, island) != 0 ||
                        CheckPolygon(tolerance_, island.get()))
                        result = kSplitInvalidGeometry;
                    else
                        set = Combine(tolerance_, island.get(), parent.get());
                } else if (command == kCmdWholePolygon) {
                    NttRecordPtr parent = loadParent();
                    if (!parent || !parent->polygon()) {
                        result = kSplitInvalidGeometry;
                    } else {
                        // The child layer is checked before the parent is deleted from DBPadre, so
                        // a failed check leaves the parent where it was.
                        RequireWritableLayer(e, DBFiglio);
                        e.DeleteEntity("E", IDPadre);
                        e.CommitDeletes();
                        e.SetCurrentLayer(DBFiglio);
                        e.SetLayerName(childLayer_);
                        putEntity(e, IDFiglio, *parent);
                        // Marks the move as done, so no PieceSet is written afterwards.
                        wholeParentMoved = true;
                    }
                } else {
                    result = kSplitCancelled;
                }
            } else if (drawn == kLineNone) {
                result = kSplitCancelled;
            } else {
                NttRecordPtr parent = loadParent();
                e.SetCurrentLayer(WorkLayer);
                // With joined set, every line record of TEMP comes back as one polyline record for
                // the cut.
                NttRecordPtr line = LoadEntity(e, kCutLineId, true);
                NttRecordPtr first, second;
                // Zero means the line cut the parent in two; the first piece is combined with the
                // parent to build the set.
                if (CutPolygonByPolyline(parent.get(), line.get(), xCent, yCent, first, second) == 0) {
                    if (CheckPolygon(tolerance_, second.get()) || CheckPolygon(tolerance_, first.get()))
                        result = kSplitInvalidGeometry;
                    else
                        set = Combine(tolerance_, first.get(), parent.get());
                } else {
                    // A line that does not cut is closed into an outline that encloses the child,
                    // or, with the reference point outside it, the remainder.
                    NttRecordPtr outline;
                    try {
                        // CloseChain closes the drawn chain, which is then reloaded as a record. A
                        // GrvocxError from either call leaves outline null, which leads to the
                        // invalid-geometry result.
                        e.CloseChain(kCutLineId);
                        outline = LoadEntity(e, kCutLineId, false);
                    } catch (const grvocx::GrvocxError&) {
                        outline.reset(); // fewer than three distinct points: no outline
                    }
                    std::optional<GeoRegion> region;
                    if (CheckPolygon(tolerance_, outline.get()) || !(region = MakeRegion(outline.get()))) {
                        result = kSplitInvalidGeometry;
                    } else {
                        set = Combine(tolerance_, outline.get(), parent.get());
                        // With (xCent, yCent) outside the outline, writePieces takes the outside
                        // piece as the child.
                        swap = !region->RegionHasPoint(xCent, yCent);
                    }
                }
            }
        }
        // The work layer is released on success, and in the catch before rethrowing. A failure of
        // that second release is swallowed so the original exception propagates.
        releaseWorkLayer(e);
    } catch (...) {
        try {
            releaseWorkLayer(e);
        } catch (...) {
        }
        throw;
    }

    // Cancelled or invalid splits and a whole-parent move return here; SplitCleanup still restores
    // the colour.
    if (result != kSplitDone || wholeParentMoved)
        return result;
    // No set at all means the records could not be combined: nothing is written, and the host
    // must not take it for a done split.
    if (!set)
        return kSplitNoChild;
    return writePieces(e, *set, swap, DBPadre, IDPadre, DBFiglio, IDFiglio, Flags, Ridotto);
}

int32_t CMolvexCtrl::PCCut(const NttRecord* Polygon, const NttRecord* Polyline, NttRecord*& ResPolygon1,
                           NttRecord*& ResPolygon2)
{
    NttRecordPtr first, second;
    // The reference point (0, 0) is passed, so the origin decides which piece comes first.
    if (CutPolygonByPolyline(Polygon, Polyline, 0, 0, first, second) != 0)
        return kCutNoCut;
    if (CheckPolygon(tolerance_, second.get()) || CheckPolygon(tolerance_, first.get()))
        return kCutInvalidPiece;
    auto set = Combine(tolerance_, first.get(), Polygon);
    if (!set || set->PieceCount() == 0)
        return kCutPiecesMissing;
    // Both pieces are required. Ownership passes to the caller through release, and each piece is
    // freed with PCFree.
    SplitPieces pieces = TakeSplitPieces(*set);
    if (!pieces.inside || !pieces.outside)
        return kCutPiecesMissing;
    ResPolygon1 = pieces.inside.release();
    ResPolygon2 = pieces.outside.release();
    return kCutDone;
}

void CMolvexCtrl::PCFree(NttRecord* Polygon)
{
    delete Polygon;
}

} // namespace gravikaux
