/*
 * Lays out and paints the side pane of the open-report dialog. A helper shares splitter room
 * between the file list and the pane. The preview window draws its image unscaled, and the info
 * window draws one elided line inside its sunken frame.
 */
#include "dialogpanes/pane_windows.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace openreport
{

void GivePaneHalfOfList(QSplitter* splitter, QWidget* pane, int gap)
{
    // The QPointer captures make the deferred run do nothing once the splitter or the pane is
    // gone, and a hidden pane keeps its size.
    auto halve = [splitter = QPointer<QSplitter>(splitter), pane = QPointer<QWidget>(pane), gap] {
        if (!splitter || !pane || pane->isHidden())
            return;
        QList<int> sizes = splitter->sizes();
        const int at = splitter->indexOf(pane);
        // indexOf gives -1 for a widget outside the splitter and 0 for the first one; neither has
        // a list before it to share with.
        if (at < 1)
            return;
        const int whole = sizes[at - 1] + sizes[at];
        // With sizes 300 and 100 and a gap of 20, whole is 400, the pane gets 190 and the list
        // 210; an odd unit goes to the list, so the two still add up to whole.
        sizes[at] = std::max(0, whole - gap) / 2;
        sizes[at - 1] = whole - sizes[at];
        splitter->setSizes(sizes);
    };
    halve();
    // The second run waits for pending events, so it sees the sizes the splitter sets when it lays
    // out a newly shown pane; the splitter as context drops the call if the splitter is destroyed
    // first.
    QTimer::singleShot(0, splitter, halve);
}

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void PreviewWindow::setImage(QImage image)
{
    image_ = std::move(image);
    update();
}

void PreviewWindow::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    // Centred in each direction where the picture is smaller, else from the left or top edge.
    const int x = std::max(0, (width() - image_.width()) / 2);
    const int y = std::max(0, (height() - image_.height()) / 2);
    QPainter(this).drawImage(x, y, image_);
}

InfoWindow::InfoWindow(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void InfoWindow::setMessage(const QString& message)
{
    message_ = message;
    update();
}

void InfoWindow::paintEvent(QPaintEvent* event)
{
    // The frame is drawn first, and contentsRect keeps the text inside it; eliding to that width
    // keeps the message on one line.
    QFrame::paintEvent(event);
    if (message_.isEmpty())
        return;
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString line = fontMetrics().elidedText(message_, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, line);
}

} // namespace openreport
