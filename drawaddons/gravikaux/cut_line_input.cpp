// The cut-line input of the split control: the user draws the line point by point on the
// engine's device; a point input ended without a point opens the line options.
#include "gravikaux/molvex_ctrl.h"

#include <grvocx/grvocx.h>

#include <cctype>
#include <climits>
#include <cmath>

namespace gravikaux
{

namespace
{

// Texts shared by every instance of the control, as the host last set them.
struct ModuleTexts {
    std::string strEnd, strUndo, strDelAll, strContinue;
    std::string strFrom = "Dal punto:";
    std::string strTo = "Al punto:";
};

ModuleTexts& texts()
{
    static ModuleTexts t;
    return t;
}

MolvexEvents& noEvents()
{
    static MolvexEvents none;
    return none;
}

// The events around one point input: those that end it are fired on every way out of it, a
// failing input included, so that a host that disabled its commands and showed the drag cursor
// for the input gets them back.
class InputUnderWay
{
  public:
    InputUnderWay(MolvexEvents& events, const std::string& prompt, const double* base)
        : events_(events), dragging_(base != nullptr)
    {
        events_.EnableAll(false);
        if (dragging_)
            events_.DragStart(base[0], base[1]);
        events_.SetStatusText(prompt);
    }
    ~InputUnderWay()
    {
        // The host's own failure here must not end the program on top of the input's.
        try {
            events_.SetStatusText("");
        } catch (...) {
        }
        try {
            if (dragging_)
                events_.DragEnd();
        } catch (...) {
        }
        try {
            events_.EnableAll(true);
        } catch (...) {
        }
    }
    InputUnderWay(const InputUnderWay&) = delete;
    InputUnderWay& operator=(const InputUnderWay&) = delete;

  private:
    MolvexEvents& events_;
    bool dragging_;
};

} // namespace

void CMolvexCtrl::setMenuItems(const std::string& strEnd, const std::string& strUndo,
                               const std::string& strDelAll, const std::string& strContinue)
{
    ModuleTexts& t = texts();
    t.strEnd = strEnd;
    t.strUndo = strUndo;
    t.strDelAll = strDelAll;
    t.strContinue = strContinue;
}

void CMolvexCtrl::setGetPointStrings(const std::string& strFrom, const std::string& strTo)
{
    texts().strFrom = strFrom;
    texts().strTo = strTo;
}

PopupMenu CMolvexCtrl::MenuWithTexts(const std::string& popupName)
{
    PopupMenu menu = LoadMenuPopup(popupName);
    if (popupName != kDrawLineOptions)
        return menu;
    const ModuleTexts& t = texts();
    for (auto& item : menu.items) {
        const std::string* text = item.command == kCmdEnd           ? &t.strEnd
                                  : item.command == kCmdUndoSegment ? &t.strUndo
                                  : item.command == kCmdDeleteAll   ? &t.strDelAll
                                  : item.command == kCmdContinue    ? &t.strContinue
                                                                    : nullptr;
        if (text && !text->empty())
            item.caption = *text;
    }
    return menu;
}

void CMolvexCtrl::SnapPoint(double& x, double& y, double step)
{
    if (!(step > 0))
        return;
    auto snap = [step](double v) {
        const double units = std::trunc(v / step + 0.5);
        // Beyond 32 bits the conversion had no defined result: such a point stays as it is.
        if (!(units >= INT32_MIN && units <= INT32_MAX))
            return v;
        return static_cast<int32_t>(units) * step;
    };
    x = snap(x);
    y = snap(y);
}

bool CMolvexCtrl::GetFirstPoint(const std::string& prompt, double& x, double& y)
{
    grvocx::Grvocx& e = engine();
    {
        InputUnderWay input(events_ ? *events_ : noEvents(), prompt, nullptr);
        e.GetPoint(prompt, x, y);
    }
    return e.LastInputCode() == grvocx::kInputAccepted;
}

bool CMolvexCtrl::GetNextPoint(const std::string& prompt, double& x, double& y, double baseX, double baseY,
                               int mode)
{
    grvocx::Grvocx& e = engine();
    {
        const double base[2] = {baseX, baseY};
        InputUnderWay input(events_ ? *events_ : noEvents(), prompt, base);
        e.GetPointRubberBand(prompt, x, y, baseX, baseY, mode);
    }
    return e.LastInputCode() == grvocx::kInputAccepted;
}

std::string CMolvexCtrl::GetFieldValue(const std::string& fieldName)
{
    std::string value = engine().GetField(fieldName);
    if (value.size() > 255)
        value.resize(255);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
        value.pop_back();
    return value;
}

int CMolvexCtrl::DrawCutLine(double snapStep)
{
    grvocx::Grvocx& e = engine();
    e.SetCurrentLayer(WorkLayer);
    e.CreateLayerFile(tempBase_, 0);

    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GetFirstPoint(texts().strFrom, x1, y1))
        return kLineNotStarted;
    SnapPoint(x1, y1, snapStep);
    if (!GetNextPoint(texts().strTo, x2, y2, x1, y1, 1))
        return kLineNotStarted;

    int segments = 0;
    long lastRecord = 0;
    bool draw = true;
    for (;;) {
        if (draw) {
            SnapPoint(x2, y2, snapStep);
            e.SetCurrentLayer(WorkLayer);
            e.AddLine(kCutLineId, x1, y1, x2, y2);
            lastRecord = e.LastRecordNumber();
            ++segments;
            e.ColorEntity(kCutLineId, HighlightColor);
            x1 = x2, y1 = y2;
        }
        draw = true;
        if (GetNextPoint(texts().strTo, x2, y2, x1, y1, 1))
            continue;
        const int command = trackPopup(kDrawLineOptions);
        if (command == kCmdEnd)
            break;
        if (command == kCmdDeleteAll) {
            e.SetCurrentLayer(WorkLayer);
            e.ColorEntity(kCutLineId, EraseColor);
            segments = 0;
            break;
        }
        if (command == kCmdUndoSegment && segments > 0) {
            e.SetCurrentLayer(WorkLayer);
            e.ColorEntity(kCutLineId, EraseColor);
            e.GoToRecord(lastRecord);
            // The start of the taken-back segment is where the line goes on from.
            x1 = grvocx::parseNumber(GetFieldValue("VX1")).value_or(x1);
            y1 = grvocx::parseNumber(GetFieldValue("VY1")).value_or(y1);
            e.DeleteRecord();
            e.CommitDeletes();
            --lastRecord;
            --segments;
            e.ColorEntity(kCutLineId, HighlightColor);
        }
        draw = false;
    }
    return segments > 0 ? kLineDrawn : kLineNone;
}

} // namespace gravikaux
