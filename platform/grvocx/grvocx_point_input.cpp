// Point input: the engine asks the installed PointInput and remembers how the answer ended.
#include "grvocx/grvocx.h"

namespace grvocx
{

void Grvocx::GetPoint(const std::string& prompt, double& x, double& y)
{
    const PointAnswer a = input_ ? input_->getPoint(prompt, std::nullopt, RubberBand::None) : PointAnswer{};
    lastInputCode_ = a.code;
    if (a.code == kInputAccepted)
        x = a.point.x, y = a.point.y;
}

void Grvocx::GetPointRubberBand(const std::string& prompt, double& x, double& y, double baseX, double baseY,
                                int mode)
{
    const RubberBand band = mode == 2 ? RubberBand::Rectangle : RubberBand::Line;
    const PointAnswer a = input_ ? input_->getPoint(prompt, Point{baseX, baseY}, band) : PointAnswer{};
    lastInputCode_ = a.code;
    if (a.code == kInputAccepted)
        x = a.point.x, y = a.point.y;
}

} // namespace grvocx
