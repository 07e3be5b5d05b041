// Paints what an engine holds with a QPainter: the drawing layers with their pens, the
// reference drawings, single entities (colouring, XOR). One renderer serves the screen, the
// preview picture and paper; it keeps per layer the prepared entities (boxes, resolved pens,
// polygon rings) in a spatial index, so that a repaint costs what is in sight. The prepared
// entities follow the layer's edits: an edit prepares again only the entities it touched.
//
// Colours: an entity record's own colour wins, else the pen of its named layer on the drawing
// layer ("0" when its own has none). Line styles of a pen: 0 dotted, 1 solid, 2 dash-dot,
// 1000 and above dashed (the bus lines). Pen widths, when the engine uses them, are tenths of
// a millimetre; otherwise lines are one device pixel wide.
//
// With device primitives (paper), lines, outlines, arcs and circles go through the clipped
// primitives of grvgdi32: coordinates are clipped before they reach the device, line styles
// become its line types (dashes stepped in device pixels, the pattern running on along an
// outline), arcs and circles reaching past the clip box are drawn in clipped 10-degree chords.
// Arcs and circles wholly in sight, texts and solids stay Qt's.
#pragma once

#include "grvocx/grvocx.h"
#include "grvocx/spatial_grid.h"
#include "grvocx/view/band_painters.h"
#include "grvocx/view/text_layouts.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace grvocx::view
{

using TransientColors = std::map<int, std::map<std::string, int>>; // layer -> id -> colour

struct RenderOptions {
    bool paper = false;            // white paper: colours near white print black
    bool references = true;        // the reference drawings shown under their named layers
    double pixelsPerMm = 0;        // device pixels per paper millimetre (pen widths); 0 on screen
    double greekBelowPx = 4.0;     // texts lower than this are drawn as a bar
    bool devicePrimitives = false; // lines, outlines and arcs through grvgdi32 (see above)
    const TransientColors* transient = nullptr;
};

class Renderer
{
  public:
    // Forgets what was prepared of a layer (-1: of all layers). Edits of records need no
    // call; they are followed.
    void invalidate(int layer = -1);
    // Pens, colours or the shown named layers may have changed: a layer is prepared again at
    // its next paint only when its pens or the visibility of a named layer its rows use did
    // (showing the grid's named layer does not prepare a sheet of a million records again).
    void displayChanged();

    void paintBackground(QPainter& p, const Grvocx& engine, const QRectF& device) const;
    // On a picture in memory a large background is painted in bands of rows by several
    // threads: the picture one painter gives, but that a line cut at a band's edge may lie a
    // pixel aside.
    void paintReferences(QPainter& p, const Grvocx& engine, const ViewTransform& t, const RenderOptions& o);
    // How many records of reference drawings the last paintReferences drew: those in sight.
    size_t referenceRecordsPainted() const { return referenceRecordsPainted_; }
    // within, when given (drawing units): only the entities that may ink that part of the
    // window are painted, each whole and as a painting of the whole window paints it, so that
    // the pixels of that part come out as a whole painting gives them. Without it, a large
    // layer much of which is in sight on a screen's picture in memory is painted in bands of
    // rows by several threads, to the pixels one painter gives.
    void paintLayer(QPainter& p, const Grvocx& engine, int layer, const ViewTransform& t,
                    const RenderOptions& o, const Box* within = nullptr);
    // The entity's records as they are now; color overrides the pens when given.
    void paintEntity(QPainter& p, const Grvocx& engine, int layer, const std::string& id,
                     std::optional<int> color, const ViewTransform& t, const RenderOptions& o);

    // Where a layer's picture changed with the edits followed since the damage was last taken
    // or forgotten: the boxes (drawing units) its entities inked before and after, or all of
    // it when the layer was prepared again from its rows (the first time, its pens changed, too
    // many edits). The edits are followed first.
    struct Damage {
        bool all = false;
        std::vector<Box> boxes;
    };
    Damage takeDamage(const Grvocx& engine, int layer);
    // The layer's picture is painted whole as it now is (-1: every layer's).
    void forgetDamage(int layer = -1);
    // What the entity's records as they are now may ink when painted (empty: nothing).
    Box entityBox(const Grvocx& engine, int layer, const std::string& id) const;
    // A painting of the layer puts nothing on a picture: no layer, not shown or no entity.
    bool paintsNothing(const Grvocx& engine, int layer);
    // Builds, each on a thread of its own, the index of every large layer prepared whole since.
    // A window showing much of a layer walks its items and needs no index, and the first paint
    // after opening shows the whole sheet: its caller asks for the indexes once the picture is
    // painted, so that building them does not take the cores the painting shares out. A layer
    // culled before then builds its index when it first culls.
    void buildIndexesAside();

  private:
    // Makes the elements a vector grows by without a value, each left unwritten until it is
    // assigned: the pages of a large array are then faulted in by the threads that fill its
    // slices, not by the one that sizes it. Only for plain values, whose bytes are all they are.
    template <class T> struct Unfilled : std::allocator<T> {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        template <class U> struct rebind {
            using other = Unfilled<U>;
        };
        Unfilled() = default;
        template <class U> Unfilled(const Unfilled<U>&) noexcept {}
        template <class U> void construct(U*) noexcept {}
        template <class U, class... Args> void construct(U* at, Args&&... args)
        {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    };
    static constexpr uint32_t kGone = UINT32_MAX;
    // A million of them are made when a sheet opens: fields no wider than they need be.
    struct Item {
        Box box;
        uint32_t record; // the row; kGone: the entity went
        int color;
        int style;
        SpatialGrid::Slot slot = SpatialGrid::kNoSlot;
        const BlockDef* block = nullptr; // of an INSERT (block definitions change: all is prepared again)
    };
    struct Prepared {
        const DrawingLayer* layer = nullptr;
        DrawingLayer::Stamp stamp;
        std::vector<Item, Unfilled<Item>> items;          // in record order: the order of painting
        std::vector<uint32_t, Unfilled<uint32_t>> itemOf; // by row: its item, or UINT32_MAX
        size_t gone = 0;                                  // items whose entity went
        size_t inserts = 0; // items of inserts whose entity is there: without, no block is drawn
        // Over the items, by their place. A large layer's is built on a thread of its own once
        // its items are prepared and painted (`indexing`, see buildIndexesAside), so that a
        // window showing the whole layer, which walks the items, does not wait for it; a small
        // layer's when a paint first culls. Until it is there `indexed` is false and edits
        // leave it be.
        SpatialGrid grid;
        bool indexed = false;
        bool indexedAside = false; // written by `indexing`: read once it was joined
        bool indexLater = false;   // prepared whole and large: indexed aside once painted
        Box extent;                // around every item prepared since the items were (gone ones too)
        std::map<std::string, std::vector<QPolygonF>> rings; // polygon id -> contours (drawing units)
        // What the items were resolved with: the layer's pens and the named layers its rows
        // use, each with whether it was shown. Checked after displayChanged.
        std::map<std::string, Pen> pens;
        std::map<std::string, bool> named;
        bool recheck = false;
        Damage damage; // since taken or forgotten
        // Reads the items and fills the grid; while it runs, the items are only read. Declared
        // last: it is stopped and joined before the rest of the layer's preparation goes.
        std::jthread indexing;
    };
    static void damaged(Prepared& p, const Box& box);
    Prepared& prepared(const Grvocx& engine, int layer);
    void prepareAll(const Grvocx& engine, Prepared& p);
    // What prepareAll makes of the rows [first, last): their items written from items[first]
    // on, itemOf[row] their places counted from first; gives how many items. A large layer's
    // slices are prepared side by side, each with lookups of its own.
    //
    // A polygon is one item, of its first record; an entity has one polygon record but in a
    // file made elsewhere. With `polygonsOnce` no record's key is looked up for others of its
    // polygon: the slice gives the ids of the polygon records it met instead, and the rows
    // are prepared again with the lookups should an id come twice.
    struct Slice {
        size_t items = 0, inserts = 0;
        Box extent;
        std::map<std::string, bool> named;
        std::vector<std::pair<std::string, std::vector<QPolygonF>>> rings;
        std::vector<std::string_view> polygons; // with polygonsOnce: the live polygon records' ids
    };
    Slice prepareSlice(const Grvocx& engine, Prepared& p, size_t first, size_t last, std::mutex& engineCaches,
                       bool polygonsOnce) const;
    // Some polygon the slices met has a second record.
    static bool polygonComesTwice(const std::vector<Slice>& slices);
    // Prepares the entity again; false when the order of painting cannot be kept in place.
    bool prepareEntity(const Grvocx& engine, Prepared& p, const std::string& id);
    static void dropItem(Prepared& p, size_t row);
    static void widen(Box& extent, const Box& box); // an extent of items, by an item's box
    // Fills the grid with the items as they are now; false when asked to stop first.
    static bool fillGrid(Prepared& p, std::stop_token stop = {});
    // The grid over the items as they are now, built on first use.
    static const SpatialGrid& indexOf(Prepared& p);
    // Builds the grid over the items on a thread of its own.
    static void indexAside(Prepared& p);
    // Waits for the grid built aside, if one is; with stop, has it end first, unused.
    static void awaitIndex(Prepared& p, bool stop = false);
    // Share of the layer's extent the window covers, as the grid's cells would tell it.
    static double coverage(const Prepared& p, const Box& window);
    // The pens and the named layers' visibility are still those the items were resolved with.
    static bool displayAsPrepared(const Grvocx& engine, const Prepared& p);
    struct Lookups;
    // polygon, when given, gets the polygon of a polygon's row, whose box the item has.
    std::optional<Item> itemOf(const DrawingLayer& layer, size_t row, Lookups& lookups,
                               Polygon* polygon = nullptr) const;
    // What the row may ink (inkExtents, a polygon's bounds, a block's ink placed).
    static Box inkBoxOf(const DrawingLayer& layer, size_t row, Lookups& lookups, Polygon* polygon = nullptr);

    // Paints the prepared items in sight (within it, when given) with the texts' layouts; the
    // index culls when mayCull and the window shows little of the layer.
    void paintItems(QPainter& p, const Grvocx& engine, int layer, Prepared& prep, const ViewTransform& t,
                    const RenderOptions& o, const Box* within, TextLayouts& texts, bool mayCull) const;
    // Paints a large layer on a picture in memory in bands of rows by several threads, each band
    // as one painter paints it; false, having painted nothing, where that cannot be done.
    bool paintInBands(QPainter& p, const Grvocx& engine, int layer, Prepared& prep, const ViewTransform& t,
                      const RenderOptions& o);
    // The inserts of the layer may draw more block contents than one painting draws.
    static bool mayExpandPastCap(const Grvocx& engine, const Prepared& prep);

    // Paints the records of the shown reference drawings that meet the window; gives how many
    // of them counts accepts (all when counts is empty: their boxes are then never read).
    size_t paintReferenceRecords(QPainter& p, const Grvocx& engine, const ViewTransform& t,
                                 const RenderOptions& o, const Box& window, TextLayouts& texts,
                                 const std::function<bool(const Box&)>& counts);

    std::map<int, Prepared> layers_;
    TextLayouts texts_;
    std::unique_ptr<BandPainters> bandPainters_; // made when a picture is first painted in bands
    std::vector<QImage> bandPictures_;           // of the bands of a layer but the first
    size_t referenceRecordsPainted_ = 0;
};

// The QColor of a palette entry as it is painted (paper turns near-white into black).
QColor paintColor(const Grvocx& engine, int index, bool paper);
// A cosmetic pen; width in device pixels (0: one pixel).
QPen makePen(const QColor& color, double width);

} // namespace grvocx::view
