#pragma once
// A scroll bar child of a message-shaped window: the user's actions on it reach the parent
// as WM_HSCROLL or WM_VSCROLL (low word of wParam the SB_* code, high word the thumb
// position cut to 16 bits, lParam the bar), and the thumb moves only when the parent sets
// the position, so the parent decides where scrolling stops. The 32-bit thumb position
// while tracking is read with GetScrollInfo and SIF_TRACKPOS.
#include "com/types.h"

#include <QScrollBar>

namespace uilib
{

inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

class MessageScrollBar : public QScrollBar
{
  public:
    MessageScrollBar(Qt::Orientation orientation, QWidget* parent);
    // Sends the parent the message of one scroll code, as a user's action on the bar does.
    void SendScroll(int code);

  private:
    void OnAction(int action);
    int before_ = 0;
};

// The fields of the mask; false for a bar that is not a QScrollBar.
bool SetScrollInfo(QScrollBar* bar, const SCROLLINFO& info);
bool GetScrollInfo(const QScrollBar* bar, SCROLLINFO& info);

} // namespace uilib
