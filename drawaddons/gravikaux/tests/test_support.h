// Records, an engine with bound piece layers, and scripted menus for the split control tests.
#pragma once

#include "gravikaux/device_table.h"
#include "gravikaux/molvex_ctrl.h"
#include "gravikaux/ntt_record.h"
#include "gravikaux/polygon_services.h"
#include "gravikaux/popup_menus.h"

#include <grvocx/grvocx.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace gravikaux::testing
{

struct Ring {
    std::vector<NttVertex> points;
    int16_t kind = kContourOuter;
};

inline Ring rect(double x0, double y0, double x1, double y1, int16_t kind = kContourOuter)
{
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, kind};
}

// A 10 x 6 room with a 2 x 2 hole near its right side.
inline const std::vector<Ring> kRoomWithHole = {rect(0, 0, 10, 6), rect(6, 2, 8, 4, kContourHole)};

inline NttRecordPtr polygonRecord(const std::vector<Ring>& rings)
{
    std::vector<NttVertex> vertices;
    std::vector<NttContour> table;
    for (const auto& r : rings) {
        table.push_back(
            {static_cast<int32_t>(vertices.size()), static_cast<int32_t>(r.points.size()), r.kind});
        vertices.insert(vertices.end(), r.points.begin(), r.points.end());
    }
    return makePolygonRecord(std::move(vertices), std::move(table));
}

inline grvocx::Polygon enginePolygon(const std::vector<Ring>& rings)
{
    return *polygonOf(polygonRecord(rings).get());
}

inline double areaOf(const NttRecord* r)
{
    auto p = polygonOf(r);
    return p ? grvocx::polygonArea(*p) : -1;
}

// Answers popups from a queue; an unexpected popup fails the test and ends the input.
class ScriptedPopups : public PopupMenus
{
  public:
    void answer(int command) { answers_.push_back(command); }
    int TrackPopup(const PopupMenu& menu, int32_t owner) override
    {
        shown.push_back(menu);
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected popup " << menu.name;
            return menu.name == kDrawLineOptions ? kCmdDeleteAll : kCmdCancelSplit;
        }
        const int c = answers_.front();
        answers_.pop_front();
        return c;
    }
    size_t pending() const { return answers_.size(); }
    std::vector<PopupMenu> shown;

  private:
    std::deque<int> answers_;
};

// One step of the user at the drawing: a point, a cancel (right click), or the command chosen
// on the popup that follows (in x).
enum Step { Pt, Cancel, Popup };
struct Input {
    Step step;
    double x = 0, y = 0;
};

// An engine with drawing layers 101 and 102 bound to fresh files, a scripted point input and a
// control attached to it.
class EngineFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("gravikaux_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_);
        engine.setPointInput(&input);
        for (int layer : {101, 102}) {
            engine.SetCurrentLayer(layer);
            engine.CreateLayerFile((dir_ / ("l" + std::to_string(layer))).string(), 0);
        }
        handle = AttachDevice(engine);
        ctrl.SetDevHandle(handle);
        ctrl.SetPopupMenus(&popups);
        ctrl.SetParentLayer("0");
        ctrl.SetChildLayer("0");
        CMolvexCtrl::setMenuItems("", "", "", "");
        CMolvexCtrl::setGetPointStrings("Dal punto:", "Al punto:");
    }
    void TearDown() override
    {
        DetachDevice(handle);
        engine.NewDrawing(); // writes what is pending while the folder still exists
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Queues the user's steps on the point input and the popups.
    void script(const std::vector<Input>& inputs)
    {
        for (const auto& in : inputs) {
            if (in.step == Pt)
                input.point(in.x, in.y);
            else if (in.step == Cancel)
                input.cancel();
            else
                popups.answer(static_cast<int>(in.x));
        }
    }
    void addPolygon(int layer, const std::string& id, const std::vector<Ring>& rings)
    {
        engine.SetCurrentLayer(layer);
        engine.WriteEntity(id, grvocx::EntityGeometry::fromPolygon(enginePolygon(rings)));
    }
    grvocx::Polygon polygonOn(int layer, const std::string& id) const
    {
        return engine.layer(layer)->polygonOf(id);
    }
    std::vector<grvocx::Record> liveRecords(int layer) const
    {
        std::vector<grvocx::Record> out;
        for (const auto& r : engine.layer(layer)->records())
            if (!r.deleted)
                out.push_back(r);
        return out;
    }

    static int& counter()
    {
        static int n = 0;
        return n;
    }

    std::filesystem::path dir_;
    grvocx::Grvocx engine;
    grvocx::ScriptedPointInput input;
    ScriptedPopups popups;
    CMolvexCtrl ctrl;
    int32_t handle = 0;
};

} // namespace gravikaux::testing
