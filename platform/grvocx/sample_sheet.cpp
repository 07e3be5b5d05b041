/*
 * Builds a plan sheet of any requested size through a Grvocx engine and binds it to its layers.
 * buildSampleSheet creates four layer files, attaches them through bindSampleSheet, then fills
 * each layer in turn: unit blocks, network lines, room polygons and labels. Every step picks its
 * layer with SetCurrentLayer first, and the files are written out with Flush at the end.
 * usePlanPens sets one pen for each of the same four layers, plus a white background.
 */
#include "grvocx/sample_sheet.h"

#include <cmath>

namespace grvocx
{

namespace
{

constexpr double kSpacing = 2.5;

// Lays units out row by row, kSpacing apart; with 3 columns, unit 5 sits at (5, 2.5).
Point unitPoint(int i, int columns)
{
    return {(i % columns) * kSpacing, (i / columns) * kSpacing};
}

} // namespace

void bindSampleSheet(Grvocx& engine, const std::string& base)
{
    // Each AttachLayerFile follows the SetCurrentLayer of the layer it binds.
    engine.SetCurrentLayer(plan_layer::Blocks);
    engine.AttachLayerFile(base + "_Blocchi", "Blocks");
    engine.SetCurrentLayer(plan_layer::Labels);
    engine.AttachLayerFile(base + "_Etichette", "Label");
    engine.SetCurrentLayer(plan_layer::Rooms);
    engine.AttachLayerFile(base + "_Loc", "Rooms");
    engine.SetCurrentLayer(plan_layer::CBus);
    engine.AttachLayerFile(base + "_CBas", "Can-Bas");
}

void usePlanPens(Grvocx& engine)
{
    namespace layer = plan_layer;
    const struct {
        int layer, color, style;
    } pens[] = {{layer::Blocks, 3, 1}, {layer::Labels, 1, 1}, {layer::CBus, 30, 1002}, {layer::Rooms, 31, 2}};
    for (auto p : pens) {
        engine.SetCurrentLayer(p.layer);
        // Every layer gets pen "0" with its own color and style.
        engine.SetLayerPen("0", p.color, p.style);
    }
    engine.SetBackgroundColor(255, 255, 255);
}

void buildSampleSheet(Grvocx& engine, const std::string& base, const std::string& blockLibrary,
                      const SampleSize& size)
{
    engine.SetCurrentLayer(plan_layer::Blocks);
    engine.CreateLayerFile(base + "_Blocchi", 50);
    engine.LoadDrawing(blockLibrary);
    // The library is loaded after the block file is created and before it is attached.
    engine.AttachLayerFile(base + "_Blocchi", "Blocks");
    for (int layer : {plan_layer::Labels, plan_layer::Rooms, plan_layer::CBus}) {
        engine.SetCurrentLayer(layer);
        const char* suffix = layer == plan_layer::Labels  ? "_Etichette"
                             : layer == plan_layer::Rooms ? "_Loc"
                                                          : "_CBas";
        engine.CreateLayerFile(base + suffix, 50);
    }
    bindSampleSheet(engine, base);

    // About a square of units: 4 units give 2 columns, 5 give 3, and 0 still gives 1.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(size.units))));
    engine.SetCurrentLayer(plan_layer::Blocks);
    for (int i = 0; i < size.units; ++i) {
        const Point p = unitPoint(i, columns);
        engine.InsertBlock("", "TI", p.x, p.y, 1, 1, 0, "");
        const std::string id = engine.GetEntityId();
        // The accessory goes at the unit's point, under the id of the "TI" block just inserted.
        engine.InsertBlock(id, "Interfaccia", p.x, p.y, 1, 1, 0, "");
        // the DIP switches: the record after the unit's INSERT
        engine.SeekEntity("E" + id);
        engine.NextRecord(1);
        // Even units get "010101", odd ones "101010".
        engine.SetField("TEXT", (i % 2 ? "101010" : "010101"));
    }

    engine.SetCurrentLayer(plan_layer::CBus);
    // At least 2, so units - 1 is never zero in the modulo below.
    const int units = std::max(size.units, 2);
    for (int i = 0; i < size.lines; ++i) {
        const Point a = unitPoint(i % (units - 1), columns), b = unitPoint(i % (units - 1) + 1, columns);
        engine.AddLine(std::to_string(1 + i / 50), a.x, a.y, b.x, b.y); // networks of 50 lines
    }

    engine.SetCurrentLayer(plan_layer::Rooms);
    const int roomColumns = std::max(1, static_cast<int>(std::ceil(std::sqrt(size.rooms))));
    // Rooms share the width of the unit grid but are never narrower than two spacings: with 2
    // columns and 1 room, the side is 5.
    const double roomSide = std::max(kSpacing * 2, columns * kSpacing / roomColumns);
    for (int i = 0; i < size.rooms; ++i) {
        // Shifted back half a spacing, so the first room starts before the first unit.
        const double x = (i % roomColumns) * roomSide - kSpacing / 2,
                     y = (i / roomColumns) * roomSide - kSpacing / 2;
        const Point corners[] = {{x, y}, {x + roomSide, y}, {x + roomSide, y + roomSide}, {x, y + roomSide}};
        std::string id;
        for (int k = 0; k < 4; ++k) {
            // The first edge gets an empty id, and each later edge gets the id of the edge drawn
            // before it.
            engine.AddLine(id, corners[k].x, corners[k].y, corners[(k + 1) % 4].x, corners[(k + 1) % 4].y);
            id = engine.GetEntityId();
        }
        engine.ClosePolygon(id);
        engine.SetField("DESCR", "POLYGON   7");
        engine.AddPolygonVertex(id, 2, 0, 0);
    }

    engine.SetCurrentLayer(plan_layer::Labels);
    for (int i = 0; i < size.texts; ++i) {
        const Point p = unitPoint(i % units, columns);
        // Labels repeat over the units, placed up and to the left of each unit's point.
        engine.AddText("", p.x - 0.7, p.y + 0.6, "LU", 0.15, 0.8, 0, "Unit " + std::to_string(i + 1));
    }
    engine.Flush();
}

} // namespace grvocx
