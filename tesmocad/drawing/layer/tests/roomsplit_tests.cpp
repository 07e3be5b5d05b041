// A room divided with the real polygon-split control: the user draws the cut line with scripted
// points and ends it from the control's popup menu.
#include "drawing/layer/MolvexRoomSplitter.h"
#include "drawing/layer/tests/plant_fixture.h"

#include "dao/dao.h"
#include "gravikaux/molvex_ctrl.h"
#include "gravikaux/popup_menus.h"
#include "plan/clsLocale.h"

namespace
{

class EndTheLine : public gravikaux::PopupMenus
{
  public:
    int TrackPopup(const gravikaux::PopupMenu&, int32_t) override { return gravikaux::kCmdEnd; }
};

using LayerRoomSplitTest = PlantTest;

} // namespace

TEST_F(LayerRoomSplitTest, RoomCutByTheUserBecomesTwoRoomsWithTheirUnits)
{
    for (auto [px, py] : {std::pair{20.0, 0.0}, {20.0, 10.0}, {0.0, 10.0}})
        points.point(px, py);
    double x = 0, y = 0;
    layer->DrawLocale(x, y);
    ASSERT_EQ(layer->nLocali(), 1);
    clsIndoorUnit& left = unit(5, 5);
    clsIndoorUnit& right = unit(15, 5);

    gravikaux::CMolvexCtrl control;
    EndTheLine menus;
    control.SetPopupMenus(&menus);
    MolvexRoomSplitter splitter(control);
    layer->AUX = &splitter;
    const auto pieces = cad().ClearAreaDivisioni(sheetBase(*layer));
    points.point(10, -1); // the cut line, across the room
    points.point(10, 11);
    points.cancel();
    x = 15, y = 5; // the clicked point lies in the piece cut off
    layer->DividiLocale(x, y);

    ASSERT_EQ(layer->nLocali(), 2);
    EXPECT_FLOAT_EQ(layer->locale(1).sup, 100);
    EXPECT_FLOAT_EQ(layer->locale(2).sup, 100);
    EXPECT_EQ(rows(QStringLiteral("Locali"), QStringLiteral("P1"), QStringLiteral("L1")), 2);
    layer->assegnaUI_a_Locali_Area();
    EXPECT_EQ(left.IDLocale, layer->locale(1).codLocale);
    EXPECT_EQ(right.IDLocale, layer->locale(2).codLocale);
    control.SetPopupMenus(nullptr);
}
