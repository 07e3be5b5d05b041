// A polygon-split control whose "user" cuts the parent polygon with a vertical line at cutX:
// the part left of it stays under the parent id on the parent layer, the part right of it goes
// under the child id to the child layer. A preset result other than kDone is returned at once.
#pragma once

#include "drawing/layer/RoomSplitter.h"
#include "grvocx/grvocx.h"

#include <string>
#include <vector>

class ScriptedSplitter : public RoomSplitter
{
  public:
    int32_t result = kDone;
    double cutX = 0;
    bool keepParentPiece = true; // false: the cut leaves only the child piece
    grvocx::Grvocx* engine = nullptr;
    std::string parentLayerName, childLayerName;
    double tolerance = 1e-6;

    void bindDrawing(grvocx::Grvocx& e) override { engine = &e; }
    void SetParentLayer(const std::string& name) override { parentLayerName = name; }
    void SetChildLayer(const std::string& name) override { childLayerName = name; }
    double SetTolerance(double t) override
    {
        const double previous = tolerance;
        tolerance = t;
        return previous;
    }
    int32_t LLScomponiPadre(int16_t parentLayer, const std::string& parentId, int16_t childLayer,
                            const std::string& childId, double, double, int32_t, int32_t& reduced,
                            double) override
    {
        reduced = 0;
        if (result != kDone)
            return result;
        engine->SetCurrentLayer(parentLayer);
        const grvocx::Box box = engine->LoadEntity(parentId)->polygon().bounds();
        engine->DeleteEntity("E", parentId);
        engine->CommitDeletes();
        if (keepParentPiece)
            engine->WriteEntity(parentId, rectangle(box.minX, box.minY, cutX, box.maxY));
        engine->SetCurrentLayer(childLayer);
        engine->WriteEntity(childId, rectangle(cutX, box.minY, box.maxX, box.maxY));
        return kDone;
    }

  private:
    static grvocx::EntityGeometry rectangle(double x1, double y1, double x2, double y2)
    {
        grvocx::Polygon polygon;
        polygon.contours.push_back({{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, grvocx::ContourKind::Outer});
        return grvocx::EntityGeometry::fromPolygon(polygon);
    }
};
