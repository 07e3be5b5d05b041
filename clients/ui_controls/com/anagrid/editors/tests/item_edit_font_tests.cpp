// The item editor handed a client's font that answers success with no interface: taken as
// no font, by reference or by copy.
#include "editors/itemedit/item_edit_contract.h"
#include "editors_fixture.h"

#include "com/tests/hollow_font.h"
#include "com/tests/hostile_client.h"

#include <gtest/gtest.h>

namespace
{

class ItemEditorFont : public HostedEditor<IItemEdit>
{
  protected:
    ItemEditorFont() : HostedEditor(u"QuarzelReports10.CommonControl.ItemEdit.1", QSize(300, 60)) {}
};

} // namespace

TEST_F(ItemEditorFont, AFontGivingNoInterfaceIsNoFont)
{
    const hostile::Watchdog watchdog;
    for (const bool byCopy : {true, false}) {
        SCOPED_TRACE(byCopy ? "put_Font" : "putref_Font");
        const CComPtr<IFontDisp> font(new hostile::HollowFont);
        const HRESULT hr = byCopy ? editor_->put_Font(font.get()) : editor_->putref_Font(font.get());
        (void)hr;
        host_->ControlWindow()->repaint();
        CComBSTR text;
        EXPECT_EQ(editor_->get_Text(&text), S_OK);
    }
}
