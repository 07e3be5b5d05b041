// The polygon split control: cuts a polygon entity of the drawing engine (the parent) into a
// child piece, written to a child drawing layer under a child id, and a remainder that replaces
// the parent. The cut is drawn by the user as a polyline on the engine's device, or given as an
// existing child polygon; PCCut cuts a polygon record by a polyline record without drawing.
//
// The control keeps no drawing of its own: it works on the engine behind DevHandle (see
// device_table.h), so everything it writes is at once part of the host's drawing layers.
// Everything runs on the host's window thread; point input and popup menus are modal.
#pragma once

#include "gravikaux/molvex_events.h"
#include "gravikaux/ntt_record.h"
#include "gravikaux/popup_menus.h"

#include <cstdint>
#include <optional>
#include <string>

namespace grvocx
{
class Grvocx;
}

namespace gravikaux
{

class PieceSet;

// Results of LLScomponiPadre.
constexpr int32_t kSplitDone = 0;
constexpr int32_t kSplitCancelled = -1;
constexpr int32_t kSplitInvalidGeometry = -2;
constexpr int32_t kSplitNoChild = -5;

// Flags of LLScomponiPadre.
constexpr int32_t kSplitChildGiven = 1;      // the child polygon exists and gives the cut
constexpr int32_t kSplitKeepWholeParent = 2; // no remainder: leave the parent as it was
constexpr int32_t kSplitChildUnwritten = 4;  // do not write the child

// Results of PCCut.
constexpr int32_t kCutDone = 0;
constexpr int32_t kCutNoCut = 1;
constexpr int32_t kCutInvalidPiece = -1;
constexpr int32_t kCutPiecesMissing = -2;

// Results of DrawCutLine.
constexpr int kLineDrawn = 0;
constexpr int kLineNone = -1;
constexpr int kLineNotStarted = -3;

class CMolvexCtrl
{
  public:
    static constexpr int16_t WorkLayer = 70; // drawing layer of the cut line
    static constexpr int16_t HighlightColor = 1;
    static constexpr int16_t EraseColor = 7;
    static constexpr const char* kCutLineId = "TEMP";

    // Creates the work file name (an empty "FGO….tmp" in the temporary folder).
    CMolvexCtrl();
    // Deletes the work files (.tmp, .dbf, .ndx), ignoring failures.
    ~CMolvexCtrl();
    CMolvexCtrl(const CMolvexCtrl&) = delete;
    CMolvexCtrl& operator=(const CMolvexCtrl&) = delete;

    // --- properties (setting one marks the control modified) ---------------------------
    int32_t GetDevHandle() const { return devHandle_; }
    void SetDevHandle(int32_t handle);
    int32_t GetMainHwnd() const { return mainHwnd_; }
    void SetMainHwnd(int32_t window);
    const std::string& GetParentLayer() const { return parentLayer_; }
    void SetParentLayer(const std::string& name);
    const std::string& GetChildLayer() const { return childLayer_; }
    void SetChildLayer(const std::string& name);
    bool IsModified() const { return modified_; }

    // --- methods -------------------------------------------------------------------------
    // Splits the polygon IDPadre of drawing layer DBPadre; (xCent, yCent) lies in the part that
    // becomes the child. Ridotto becomes 1 when the cutter reaches outside the parent.
    // Returns kSplitDone, kSplitCancelled, kSplitInvalidGeometry (also when DevHandle names no
    // engine) or kSplitNoChild. Engine errors (a layer without a file) propagate as GrvocxError
    // after the control has undone its highlighting and released its work layer; the parent
    // is never deleted before the layers it is written to are known to be writable.
    int32_t LLScomponiPadre(int16_t DBPadre, const std::string& IDPadre, int16_t DBFiglio,
                            const std::string& IDFiglio, double xCent, double yCent, int32_t Flags,
                            int32_t& Ridotto, double SnapVal);
    // Cuts the polygon record by the polyline record. With kCutDone the two pieces (inside and
    // outside the piece on the origin's side) are handed out; the caller frees each with PCFree.
    int32_t PCCut(const NttRecord* Polygon, const NttRecord* Polyline, NttRecord*& ResPolygon1,
                  NttRecord*& ResPolygon2);
    void PCFree(NttRecord* Polygon);
    // Returns the previous tolerance (1e-6 on a new control).
    double SetTolerance(double Tolerance);
    double GetTolerance() const { return tolerance_; }
    // Module-wide texts shared by every instance. An empty menu text keeps the menu's caption.
    static void setMenuItems(const std::string& strEnd, const std::string& strUndo,
                             const std::string& strDelAll, const std::string& strContinue);
    static void setGetPointStrings(const std::string& strFrom, const std::string& strTo);
    // The modal About box, through the program's message boxes.
    void AboutBox();

    // --- host wiring ---------------------------------------------------------------------
    // The control does not own them; null restores the defaults (no events, Qt menus).
    void SetEventSink(MolvexEvents* sink);
    void SetPopupMenus(PopupMenus* menus);
    const std::string& TempBase() const { return tempBase_; }

    // --- cut-line input --------------------------------------------------------------------
    // Lets the user draw the cut line as entity TEMP on the work layer: kLineDrawn with at
    // least one segment, kLineNone when none is left, kLineNotStarted when the first or second
    // point was not given.
    int DrawCutLine(double snapStep);
    bool GetFirstPoint(const std::string& prompt, double& x, double& y);
    bool GetNextPoint(const std::string& prompt, double& x, double& y, double baseX, double baseY, int mode);
    // Rounds each coordinate to a whole multiple of the step (halves away from negative
    // infinity, then cut toward zero); a step of 0 or less, or a coordinate beyond the 32-bit
    // multiples of the step, leaves the point as it is.
    static void SnapPoint(double& x, double& y, double step);
    // A field of the work layer's current record, trailing blanks removed (at most 255 bytes).
    std::string GetFieldValue(const std::string& fieldName);
    // The popup with the module-wide captions put in.
    static PopupMenu MenuWithTexts(const std::string& popupName);

  private:
    grvocx::Grvocx& engine();
    int trackPopup(const std::string& name);
    void releaseWorkLayer(grvocx::Grvocx& e);
    // Writes a child piece: merged into an existing entity of the id when the two outlines make
    // one, else as an entity of its own.
    void putEntity(grvocx::Grvocx& e, const std::string& id, const NttRecord& record);
    int32_t writePieces(grvocx::Grvocx& e, PieceSet& set, bool swap, int16_t DBPadre,
                        const std::string& IDPadre, int16_t DBFiglio, const std::string& IDFiglio,
                        int32_t Flags, int32_t& Ridotto);

    int32_t devHandle_ = 0;
    int32_t mainHwnd_ = 0;
    std::string parentLayer_;
    std::string childLayer_;
    double tolerance_ = 1e-6;
    NttRecordPtr heldParent_;
    std::string tempBase_;
    bool modified_ = false;
    MolvexEvents* events_ = nullptr;
    PopupMenus* menus_ = nullptr;
};

} // namespace gravikaux
