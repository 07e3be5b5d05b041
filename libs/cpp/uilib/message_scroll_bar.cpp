#include "uilib/message_scroll_bar.h"

#include "uilib/message_window.h"

#include <algorithm>

namespace uilib
{

MessageScrollBar::MessageScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setPageStep(1); // a page of 0 as the parent has not said otherwise
    // The thumb follows the mouse while dragged; the value changes only when the parent says.
    setTracking(false);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    connect(this, &QAbstractSlider::sliderPressed, this, [this] { before_ = value(); });
    connect(this, &QAbstractSlider::sliderMoved, this, [this](int) { SendScroll(SB_THUMBTRACK); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        SendScroll(SB_THUMBPOSITION);
        SendScroll(SB_ENDSCROLL);
    });
}

void MessageScrollBar::SendScroll(int code)
{
    const UINT message = orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    const int position = (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) ? sliderPosition() : 0;
    SendWindowMessage(parentWidget(), message, MAKEWPARAM(code, position), reinterpret_cast<intptr_t>(this));
}

void MessageScrollBar::OnAction(int action)
{
    int code = -1;
    switch (action) {
    case SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case SliderToMinimum:
        code = SB_TOP;
        break;
    case SliderToMaximum:
        code = SB_BOTTOM;
        break;
    default:
        break; // thumb moves are told by sliderMoved and sliderReleased
    }
    if (code < 0)
        return;
    // Qt has already moved the thumb; put it back, so that it stays unless the parent
    // sets a new position while it handles the message.
    const int current = value();
    setSliderPosition(current);
    SendScroll(code);
    SendScroll(SB_ENDSCROLL);
}

bool SetScrollInfo(QScrollBar* bar, const SCROLLINFO& info)
{
    if (!bar)
        return false;
    const QSignalBlocker quiet(bar);
    if (info.fMask & SIF_PAGE)
        bar->setPageStep(std::max(1, int(info.nPage)));
    if (info.fMask & SIF_RANGE) {
        const int page = bar->pageStep() > 1 ? bar->pageStep() - 1 : 0;
        bar->setRange(info.nMin, std::max(info.nMin, info.nMax - page));
    }
    if (info.fMask & SIF_POS)
        bar->setValue(info.nPos);
    return true;
}

bool GetScrollInfo(const QScrollBar* bar, SCROLLINFO& info)
{
    if (!bar)
        return false;
    if (info.fMask & SIF_RANGE) {
        info.nMin = bar->minimum();
        info.nMax = bar->maximum() + (bar->pageStep() > 1 ? bar->pageStep() - 1 : 0);
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = UINT(bar->pageStep());
    if (info.fMask & SIF_POS)
        info.nPos = bar->value();
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = bar->sliderPosition();
    return true;
}

} // namespace uilib
