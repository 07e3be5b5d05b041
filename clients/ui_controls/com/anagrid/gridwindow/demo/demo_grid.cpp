/*
 * Builds the demo window on a grid of kRows+1 by kColumns+1 cells, with row 0 and column 0 fixed
 * as headers. Deferred cells get their text from ResolveDeferredValue when it is asked for. Column
 * kHookColumn carries a picture hook and a button hook, and both use bitmaps that the window owns
 * until its destructor releases them. StageScene then puts a window into a fixed state of panes,
 * selection, pressed button and resize bar for a picture.
 */
#include "demo_grid.h"

#include "gridengine/button_cell_hook.h"

#include <QImage>
#include <QPainter>
#include <QString>

namespace gridengine
{

using namespace uilib;

namespace
{

// Returns a new reference; the caller owns it and must Release it.
CBitmapReference* MakeBitmap(const QImage& image)
{
    auto* reference = new CBitmapReference;
    LoadBitmapHolder(reference->Holder(), CreateBitmapFromImage(image), false);
    return reference;
}

QImage Picture()
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.fillRect(QRect(0, 6, 16, 6), QColor(60, 140, 60));
    p.setBrush(QColor(230, 180, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(9, 1, 5, 5));
    return image;
}

// A small "..." button on the button face.
QImage ButtonFace()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    QImage image(13, 11, QImage::Format_RGB32);
    image.fill(QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    // Three 2 by 2 black dots at x 2–3, 6–7 and 10–11, on rows 7 and 8.
    for (int dot = 0; dot < 3; ++dot)
        for (int y = 7; y < 9; ++y)
            for (int x = 2 + 4 * dot; x < 4 + 4 * dot; ++x)
                image.setPixelColor(x, y, Qt::black);
    return image;
}

// Spreadsheet-style letters with no zero digit: 1 is "A", 26 is "Z" and 27 gives "A" then "A", so
// "AA". Column 0 gives an empty name.
QString ColumnName(int column)
{
    QString name;
    for (int c = column; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

} // namespace

DemoGridWindow::DemoGridWindow(QWidget* parent) : CGridWindow(parent)
{
    // Row and column 0 are the fixed headers, and rows 1 to kRows and columns 1 to kColumns hold
    // data. This matches the names ResolveDeferredValue makes.
    Grid().DefaultCell().SetDeferred();
    Grid().SetGridSize(kRows + 1, kColumns + 1, 1, 1, true);
    SetGridWindowFlags(qgwf_Default | qgwf_HandleArrowKeys);
    SetSelectMode(qgsm_MultiCell);
    SetFocusMode(qgfm_SingleClick);

    picture_ = MakeBitmap(Picture());
    buttonUp_ = MakeBitmap(ButtonFace());
    auto* pictureHook = new CPictureCellHook;
    pictureHook->SetPicture(picture_);
    if (CCellData* cell = Grid().GetCellForWrite(kPictureRow, kHookColumn, false)) {
        cell->SetString(u"Picture");
        cell->SetHook(pictureHook);
    }
    // The local reference is dropped once the hook has been handed to the cell, and also when no
    // cell is returned.
    pictureHook->Release();
    auto* button = new CButtonCellHook;
    button->SetButtonBitmap(buttonUp_, true);
    button->SetButtonAtLeft(false);
    if (CCellData* cell = Grid().GetCellForWrite(kButtonRow, kHookColumn, false)) {
        cell->SetString(u"Choose");
        cell->SetHook(button);
    }
    button->Release();
}

// Reset runs before the bitmaps are released, so the cells holding hooks given these bitmaps are
// cleared first.
DemoGridWindow::~DemoGridWindow()
{
    Grid().Reset();
    picture_->Release();
    buttonUp_->Release();
}

// Counts every request. The corner is empty, header row cells get letters and header column cells
// get numbers; a data cell joins them, so row 7, column 2 reads "B7".
bool DemoGridWindow::ResolveDeferredValue(int row, int column, CCellData& cell)
{
    ++resolved;
    QString text;
    if (row == 0 && column == 0)
        text = QString();
    else if (row == 0)
        text = ColumnName(column);
    else if (column == 0)
        text = QString::number(row);
    else
        text = QStringLiteral("%1%2").arg(ColumnName(column)).arg(row);
    cell.SetString(reinterpret_cast<const OLECHAR*>(text.utf16()));
    return true;
}

// Each notification is recorded in order, and false is returned for every click.
bool DemoGridWindow::OnCellClick(const CellHitInfo&, int notification)
{
    notifications.push_back(notification);
    return false;
}

void StageScene(DemoGridWindow& window)
{
    CGridWindowManager& grid = window.Grid();
    // The split is made only while there is one pane, so staging twice does not split again. The
    // second pane starts 170 pixels down and is scrolled to position 40.
    if (grid.RowPanes().Count() == 1) {
        grid.RowPanes().SplitPane(0, 170, true);
        grid.RowPanes()[1].position = 40;
        grid.RecalcLayout();
    }
    window.SetSelection(7, 2, 4, 3, false, false);
    window.setFocus();
    // The point is 6 pixels inside the cell's right edge at mid-height, where the button sits
    // since it is not at the left. It is pressed only if the hit cell's hook is a button hook.
    const RECT cell = grid.GetCellRect(DemoGridWindow::kButtonRow, DemoGridWindow::kHookColumn, false, 0, 0);
    const POINT onButton{cell.right - 6, (cell.top + cell.bottom) / 2};
    CellHitInfo hit;
    if (grid.FillHitInfo(onButton, hit) && hit.row >= 0)
        if (auto* button = dynamic_cast<CButtonCellHook*>(grid.GetCell(hit.row, hit.column, false)->Hook()))
            button->SetButtonUp(false, CHookHit{hit, button, onButton, &window});
    // The bar is 3 pixels wide, centred 25 pixels right of column 4's right edge, and runs the
    // full client height.
    const int edge = grid.GetCellOrigin(0, 4, false, 0, 0).x + grid.GetColWidthPixels(4, true) + 25;
    window.InvertOverlayBar(RECT{edge - 1, 0, edge + 2, window.ClientRect().bottom});
    window.repaint();
}

} // namespace gridengine
