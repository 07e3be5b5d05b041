/*
 * Builds a 400 by 300 dialog with four buttons, each anchored to different edges of the dialog,
 * then checks where they land when the dialog is resized. The dialog is its own layout manager: it
 * hands the manager the anchor table through GetLayoutMap. Controls are found by the id set on
 * them, and nothing is laid out until OnInitDialog runs. The expected numbers come from the start
 * size, the resize delta and, when shrinking, a minimum size that is 67 percent of the start size.
 */
#include "uilib/control_id.h"
#include "uilib/dialog_layout.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace uilib;

namespace
{

enum { IdFixed = 10, IdRightBottom = 11, IdAll = 12, IdRight = 13, IdMissing = 99 };

// IdMissing has a row here, but no control with that id is ever added, so the layout must get past
// a row that finds nothing.
const LayoutRow kRows[] = {
    {IdFixed, AnchorLeft | AnchorTop},
    {IdRightBottom, AnchorRight | AnchorBottom},
    {IdAll, AnchorLeft | AnchorRight | AnchorTop | AnchorBottom},
    {IdRight, AnchorRight},
    {IdMissing, AnchorRight | AnchorBottom},
    {0, 0},
};

class Dialog : public QWidget, public SimpleDialogLayoutManager
{
  public:
    Dialog() : SimpleDialogLayoutManager(this) {}
    const LayoutRow* GetLayoutMap() const override { return kRows; }

    // The parent owns the button, so it goes when the dialog does.
    QWidget* add(int id, QRect rect)
    {
        auto* control = new QPushButton(this);
        SetControlId(control, id);
        control->setGeometry(rect);
        return control;
    }
};

struct Fixture {
    std::unique_ptr<Dialog> dialog = std::make_unique<Dialog>();
    QWidget* fixed;
    QWidget* rightBottom;
    QWidget* all;
    QWidget* right;

    explicit Fixture(QRect rightBottomRect = QRect(300, 200, 60, 20))
    {
        dialog->resize(400, 300);
        dialog->show();
        fixed = dialog->add(IdFixed, QRect(10, 10, 80, 20));
        rightBottom = dialog->add(IdRightBottom, rightBottomRect);
        all = dialog->add(IdAll, QRect(10, 40, 200, 100));
        right = dialog->add(IdRight, QRect(300, 10, 60, 20));
        // Must come after every add: the layout takes each control's start geometry here, and
        // controls added later are not known to it.
        dialog->OnInitDialog();
    }
};

} // namespace

TEST(uilibDialogLayout, GrowingMovesAndStretchesByAnchors)
{
    Fixture f;
    ASSERT_EQ(f.dialog->size(), QSize(400, 300));
    // Grows the dialog by 40 by 30. Right anchors move a control by 40 and bottom anchors move it
    // by 30. A control anchored on both sides of an axis stretches instead, so all goes from 200
    // by 100 to 240 by 130.
    f.dialog->resize(440, 330);

    struct Case {
        QWidget* control;
        QRect expected;
    } cases[] = {
        {f.fixed, QRect(10, 10, 80, 20)},
        {f.rightBottom, QRect(340, 230, 60, 20)},
        {f.all, QRect(10, 40, 240, 130)},
        {f.right, QRect(340, 10, 60, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.control->geometry(), c.expected) << ControlId(c.control);
    const QRect grip = f.dialog->SizeGrip()->geometry();
    // The size grip sits flush in the bottom-right corner, which is at 439 by 329 once the dialog
    // is 440 by 330.
    EXPECT_EQ(grip.bottomRight(), QPoint(439, 329));
    EXPECT_EQ(f.dialog->SizeGrip()->cursor().shape(), Qt::SizeFDiagCursor); // north-west to south-east
}

TEST(uilibDialogLayout, ShrinkingStopsAtTheMinimumSize)
{
    Fixture f;
    // 67 percent of 400 by 300 is 268 by 201.
    EXPECT_EQ(f.dialog->OnGetMinMaxInfo(), QSize(268, 201));
    f.dialog->resize(100, 100);
    EXPECT_EQ(f.dialog->size(), QSize(268, 201));
    // Shrinking by 132 by 99 moves rightBottom from 300, 200 to 168, 101. It squeezes all from 200
    // by 100 down to 68 by 1.
    EXPECT_EQ(f.rightBottom->geometry(), QRect(168, 101, 60, 20));
    EXPECT_EQ(f.all->geometry(), QRect(10, 40, 68, 1));
    // Back to the start size restores the first layout.
    f.dialog->resize(400, 300);
    EXPECT_EQ(f.rightBottom->geometry(), QRect(300, 200, 60, 20));
    EXPECT_EQ(f.all->geometry(), QRect(10, 40, 200, 100));
}

TEST(uilibDialogLayout, ControlUnderTheGripGrowsTheDialog)
{
    Fixture probe;
    const QSize gripSize = probe.dialog->SizeGrip()->size();
    ASSERT_GT(gripSize.height(), 4);
    // A button reaching into the grip by 4 pixels.
    Fixture f(QRect(340, 300 - gripSize.height() - 16, 60, 20));
    // The dialog grows by those 4 pixels so the button clears the grip. The minimum height then
    // follows the new height: 304 * 67 / 100 = 203.
    EXPECT_EQ(f.dialog->size(), QSize(400, 304));
    EXPECT_EQ(f.dialog->OnGetMinMaxInfo(), QSize(268, 304 * 67 / 100));
    EXPECT_EQ(f.dialog->SizeGrip()->geometry().bottom(), 303);
}

TEST(uilibDialogLayout, NothingMovesBeforeSetUp)
{
    Dialog dialog;
    dialog.resize(200, 100);
    dialog.show();
    QWidget* control = dialog.add(IdRightBottom, QRect(100, 50, 20, 20));
    // OnInitDialog was never called, so the resize finds no layout taken and the control keeps its
    // geometry.
    dialog.resize(300, 200);
    EXPECT_EQ(control->geometry(), QRect(100, 50, 20, 20));
    EXPECT_FALSE(dialog.IsSetUp());
}
