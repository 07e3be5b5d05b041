// The cut line's work layer against a work file that can no longer be written once the line is
// drawn (its folder full, or taken away): however the division then ends, the work layer is let
// go, so that nothing of the line is shown, printed or exported with the plan afterwards.
#include "gravikaux/tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace gravikaux
{
namespace
{

using testing::EngineFixture;
using testing::kRoomWithHole;

// Answers the line options with `command`, having first put a folder where the work file's
// table stands, so that every later write of it fails.
class WorkFileTakenAway : public PopupMenus
{
  public:
    WorkFileTakenAway(const CMolvexCtrl& ctrl, int command) : ctrl_(ctrl), command_(command) {}
    int TrackPopup(const PopupMenu&, int32_t) override
    {
        const std::filesystem::path table = ctrl_.TempBase() + ".dbf";
        std::filesystem::remove(table);
        std::filesystem::create_directory(table);
        return command_;
    }

  private:
    const CMolvexCtrl& ctrl_;
    int command_;
};

struct EndCase {
    const char* name;
    int command; // the line options' answer once the work file is gone
};

class GravikauxWorkLayer : public EngineFixture
{
  protected:
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(ctrl.TempBase() + ".dbf", ignored);
        EngineFixture::TearDown();
    }
};

TEST_F(GravikauxWorkLayer, AWorkFileThatCannotBeWrittenLeavesNoWorkLayerBound)
{
    const EndCase cases[] = {
        {"the line ended: the division goes on", kCmdEnd},
        {"the line thrown away", kCmdDeleteAll},
    };
    int room = 10;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::to_string(++room);
        addPolygon(101, id, kRoomWithHole);
        WorkFileTakenAway menus(ctrl, c.command);
        ctrl.SetPopupMenus(&menus);
        input = {};
        input.point(4, -1);
        input.point(4, 7);
        input.cancel();
        int32_t reduced = 0;
        try {
            ctrl.LLScomponiPadre(101, id, 102, id, 2, 3, 0, reduced, 0);
        } catch (const grvocx::GrvocxError&) {
            // A failure to report is the host's to tell; what matters is what stays bound.
        }
        const grvocx::DrawingLayer* work = engine.layer(CMolvexCtrl::WorkLayer);
        ASSERT_NE(work, nullptr);
        EXPECT_FALSE(work->bound()) << "the cut line's work layer stays bound, and with it the line";
        // The drawing exported afterwards holds the room's layers alone.
        std::filesystem::remove_all(ctrl.TempBase() + ".dbf");
        const std::string exported = (dir_ / "after.dxf").string();
        engine.ExportDxf(exported);
        std::ifstream in(exported);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("LAYER" + std::to_string(CMolvexCtrl::WorkLayer)), std::string::npos)
            << "the cut line is exported on a layer of its own";
        ctrl.SetPopupMenus(&popups);
    }
}

} // namespace
} // namespace gravikaux
