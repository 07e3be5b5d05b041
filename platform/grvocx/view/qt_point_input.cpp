#include "grvocx/view/qt_point_input.h"

#include "grvocx/view/grvocx_view.h"

#include <QEventLoop>

namespace grvocx::view
{

PointAnswer QtPointInput::getPoint(const std::string& prompt, std::optional<Point> base, RubberBand band)
{
    PointAnswer answer; // cancelled until the user answers
    if (loop_ || !view_.isVisible())
        return answer; // nobody can answer: a hidden window, or a request already waiting
    QEventLoop loop;
    QPointer<GrvocxView> guard(&view_);
    loop_ = &loop;
    answer_ = &answer;
    base_ = base;
    band_ = band;
    typed_ = typedAtRequest_ = false;
    emit view_.Prompt(QString::fromStdString(prompt));
    view_.setFocus(Qt::OtherFocusReason);
    loop.exec();
    if (guard) { // the view (and this input with it) may be gone
        loop_ = nullptr;
        answer_ = nullptr;
        base_.reset();
        band_ = RubberBand::None;
        emit view_.Prompt(QString());
        view_.update();
    }
    return answer;
}

void QtPointInput::accept(Point p)
{
    if (!loop_)
        return;
    *answer_ = {kInputAccepted, p};
    loop_->quit();
}

bool QtPointInput::markTyped()
{
    if (!loop_)
        return false;
    typed_ = true;
    const bool first = !typedAtRequest_;
    typedAtRequest_ = true;
    return first;
}

bool QtPointInput::takeTyped()
{
    const bool typed = typed_;
    typed_ = false;
    return typed;
}

void QtPointInput::cancel()
{
    if (!loop_)
        return;
    *answer_ = {kInputCancelled, {}};
    loop_->quit();
}

} // namespace grvocx::view
