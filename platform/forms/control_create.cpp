// Creating the Qt object behind each kind of control and tying it back to the control.
#include "control.h"

#include "control_widgets.h"
#include "form.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QThreadPool>

#include <memory>

namespace forms
{

using detail::fail;
using detail::LineWidget;
using detail::PictureLabel;

namespace
{

const char* const kControlProperty = "forms.control";

// Settings made on a container (a frame's colour or font) must not spread to the controls
// inside it, so each control holds its own values from the start.
void pinInheritedLook(QWidget* widget)
{
    // Each role is set to the colour it already resolves to, so setPalette marks all of them as
    // set on this widget, and a later palette change on the parent no longer reaches them.
    QPalette palette = widget->palette();
    const QPalette::ColorRole roles[] = {QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                                         QPalette::Window,     QPalette::Button,     QPalette::Base};
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (auto role : roles)
            palette.setColor(group, role, palette.color(group, role));
    widget->setPalette(palette);

    // The font works the same way: writing back family, size, bold and italic marks those
    // attributes as set, so they stop following the parent's font.
    QFont font = widget->font();
    font.setFamily(font.family());
    font.setPointSizeF(font.pointSizeF());
    font.setBold(font.bold());
    font.setItalic(font.italic());
    widget->setFont(font);
}

} // namespace

PictureLabel::PictureLabel(QWidget* parent) : QLabel(parent)
{
    // Scaled contents makes QLabel stretch its pixmap over the label, ignoring the aspect ratio;
    // scaleAhead makes the same stretch so its result can replace QLabel's own.
    setScaledContents(true);
}

// A scaling still running ends before the label goes: its result is no longer wanted, but
// the scaling must not outlive the window it was made for.
PictureLabel::~PictureLabel()
{
    // A default future or one already read by get() is not valid, so only a scaling that is
    // pending or unread is waited for.
    if (ahead_.valid())
        ahead_.wait();
}

namespace
{

// Pictures are scaled ahead one after the other on one worker: a window's pictures are
// scaled while the window itself is built and shown on the main thread, and a worker per
// picture would take the cores that work needs (Qt still spreads one large picture over its
// own pool). The pool is never destroyed: an idle worker ends with the process.
QThreadPool& scalingWorker()
{
    // The static is set up once, on first use, and the set-up is thread-safe; with at most one
    // thread, scalings run one at a time in the order they were started.
    static QThreadPool* worker = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return *worker;
}

} // namespace

void PictureLabel::scaleAhead()
{
    // Any earlier result is dropped and the picture's cache key is kept, so scaledAhead can tell
    // whether the label got another picture since.
    const QPixmap picture = pixmap();
    aheadPixmap_ = QPixmap();
    aheadOf_ = picture.cacheKey();
    // With no picture or a label of zero size there is nothing to scale; clearing ahead_ makes
    // paintEvent leave the drawing to QLabel.
    if (picture.isNull() || size().isEmpty()) {
        ahead_ = {};
        return;
    }
    // The target is in device pixels: a 100×50 rect at ratio 2 asks for a 200×100 image, which
    // paintEvent tags with the same ratio so it covers 100×50 again.
    const QSize target = pictureRect().size() * devicePixelRatio();
    // The task is held by a shared_ptr because packaged_task can only be moved, while the callable
    // given to the pool is copied; the image is taken from the pixmap here on the calling thread,
    // and only that image goes to the worker.
    auto scaling = std::make_shared<std::packaged_task<QImage()>>([image = picture.toImage(), target] {
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
    ahead_ = scaling->get_future();
    scalingWorker().start([scaling] { (*scaling)(); });
}

QPixmap PictureLabel::scaledAhead()
{
    // A different cache key means the picture was replaced after scaleAhead, so the old result is
    // thrown away.
    if (pixmap().cacheKey() != aheadOf_) {
        ahead_ = {};
        aheadPixmap_ = QPixmap();
        return {};
    }
    // get() waits for the worker if needed and leaves the future invalid, so the image is turned
    // into a pixmap once and later paints reuse aheadPixmap_.
    if (ahead_.valid())
        aheadPixmap_ = QPixmap::fromImage(ahead_.get());
    // If the label was resized after scaleAhead, the stored image no longer fits, and QLabel
    // scales the picture itself.
    if (aheadPixmap_.size() != pictureRect().size() * devicePixelRatio())
        return {};
    return aheadPixmap_;
}

void PictureLabel::paintEvent(QPaintEvent* event)
{
    // A disabled label is left to QLabel, which draws the picture greyed; the ready-scaled colour
    // image would not look disabled.
    QPixmap ready = isEnabled() ? scaledAhead() : QPixmap();
    if (ready.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    // With its ratio set, the pixmap is drawn at pictureRect's size in logical pixels, not at its
    // raw pixel size.
    ready.setDevicePixelRatio(devicePixelRatio());
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemPixmap(&painter, pictureRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                            ready);
}

QRect PictureLabel::pictureRect() const
{
    // The contents rect already leaves out the frame; the label's margin is then taken off each
    // side, so margin 2 on 0,0,100×50 gives 2,2,96×46.
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

void LineWidget::paintEvent(QPaintEvent*)
{
    // from and to are points inside this widget, which applyGeometry measures from the top left of
    // the line's bounding box.
    QPainter painter(this);
    painter.setPen(colour);
    painter.drawLine(from, to);
}

Control* Control::FromWidget(const QWidget* widget)
{
    // The walk goes up from the widget through its parents, so an inner child such as a scroll
    // area's viewport maps to the control that owns it; it stops at a window, so the form itself
    // is never reached.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isWindow())
            return nullptr;
        QVariant v = w->property(kControlProperty);
        if (v.isValid())
            return qobject_cast<Control*>(v.value<QObject*>());
    }
    return nullptr;
}

void Control::createMenuItem()
{
    // A menu item has no widget. Its action belongs to the form and goes into the parent item's
    // submenu, or else onto the form's menu bar.
    action_ = new QAction(&form_);
    action_->setObjectName(name_);
    if (container_ && container_->kind_ == ControlKind::MenuItem)
        container_->submenu()->addAction(action_);
    else
        form_.menuBar()->addAction(action_);
    // Only an enabled action gives a Click.
    connect(action_, &QAction::triggered, this, [this] {
        if (action_->isEnabled())
            emit Click();
    });
}

QMenu* Control::submenu()
{
    // The submenu is made the first time a child item is added; its title copies the action's text
    // at that moment, and SetCaption keeps the two in step.
    if (!submenu_) {
        submenu_ = new QMenu(&form_);
        submenu_->setTitle(action_->text());
        action_->setMenu(submenu_);
    }
    return submenu_;
}

void Control::createWidget()
{
    // A control goes into its container's widget, such as a frame's group box; without a
    // container, or when the container has no widget, it goes into the form's client area.
    QWidget* parent = container_ && container_->widget_ ? container_->widget_ : form_.clientArea();
    QWidget* w = nullptr;
    switch (kind_) {
    case ControlKind::Label: {
        auto* label = new QLabel(parent);
        // Plain text, so a caption is shown exactly as typed even if it looks like markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = label;
        break;
    }
    case ControlKind::PictureBox:
    case ControlKind::Image:
        w = new PictureLabel(parent);
        break;
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(parent);
        connect(box, &QCheckBox::clicked, this, &Control::Click);
        w = box;
        break;
    }
    case ControlKind::OptionButton: {
        auto* option = new QRadioButton(parent);
        connect(option, &QRadioButton::clicked, this, &Control::Click);
        w = option;
        break;
    }
    case ControlKind::Frame:
        w = new QGroupBox(parent);
        break;
    case ControlKind::CommandButton: {
        auto* button = new QPushButton(parent);
        connect(button, &QPushButton::clicked, this, &Control::Click);
        w = button;
        break;
    }
    case ControlKind::TextBox: {
        auto* edit = new QLineEdit(parent);
        connect(edit, &QLineEdit::textChanged, this, &Control::Change);
        w = edit;
        break;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        // activated is emitted only when the user picks an entry, so Click is the user's choice,
        // while editTextChanged reports typed text as Change.
        connect(combo, &QComboBox::activated, this, &Control::Click);
        connect(combo, &QComboBox::editTextChanged, this, &Control::Change);
        w = combo;
        break;
    }
    case ControlKind::ListBox:
        w = new QListWidget(parent);
        break;
    case ControlKind::Line: {
        auto* line = new LineWidget(parent);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = line;
        break;
    }
    case ControlKind::Shape: {
        auto* shape = new QFrame(parent);
        shape->setFrameShape(QFrame::Box);
        w = shape;
        break;
    }
    case ControlKind::HScrollBar:
    case ControlKind::VScrollBar: {
        // The two scroll bar kinds share this case, and the kind picks the orientation.
        auto* bar = new QScrollBar(kind_ == ControlKind::HScrollBar ? Qt::Horizontal : Qt::Vertical, parent);
        connect(bar, &QScrollBar::valueChanged, this, &Control::Change);
        w = bar;
        break;
    }
    case ControlKind::Grid:
        w = new QTableWidget(parent);
        break;
    case ControlKind::DriveList:
        w = new QComboBox(parent);
        break;
    case ControlKind::FolderList:
        w = new QListWidget(parent);
        break;
    case ControlKind::Hosted:
        w = new QWidget(parent); // stands in until SetHostedWidget
        break;
    // These kinds get no widget, so widget_ stays null; a menu item's action is made by
    // createMenuItem.
    case ControlKind::MenuItem:
    case ControlKind::Timer:
        return;
    }
    adoptWidget(w);
}

void Control::adoptWidget(QWidget* w)
{
    // widget_ must be set before applyGeometry runs, since applyGeometry places whatever widget_
    // points at.
    widget_ = w;
    w->setObjectName(name_);
    // This property lets FromWidget find this control from the widget or from any child of it.
    w->setProperty(kControlProperty, QVariant::fromValue<QObject*>(this));
    w->setMouseTracking(true);
    // Mouse tracking delivers moves with no button held, which eventFilter turns into MouseMove.
    w->installEventFilter(this);
    // A scroll area receives its mouse input on its viewport rather than on itself, so the
    // viewport is tracked and filtered as well.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(this);
    }
    pinInheritedLook(w);
    // A tool tip given before the widget existed is applied here.
    if (!toolTip_.isEmpty())
        w->setToolTip(toolTip_);
    w->show();
    // The position and size already stored in twips are applied to the new widget.
    applyGeometry();
}

void Control::SetMultiLine()
{
    if (kind_ != ControlKind::TextBox)
        fail(*this, "MultiLine");
    // A box that is already multi-line is left as it is.
    if (qobject_cast<QPlainTextEdit*>(widget_))
        return;
    QWidget* old = widget_;
    QWidget* parent = old->parentWidget();
    // isHidden rather than isVisible: on a form not yet shown, nothing is visible, yet a control
    // that was never hidden must stay shown.
    const bool visible = !old->isHidden();
    const bool enabled = old->isEnabled();
    const QString text = static_cast<QLineEdit*>(old)->text();
    // widget_ is cleared before the delete, so it never points at a deleted widget.
    widget_ = nullptr;
    delete old;
    auto* edit = new QPlainTextEdit(parent);
    edit->setPlainText(text);
    // Tab moves focus on, as it does in the single-line box, instead of typing a tab character.
    edit->setTabChangesFocus(true);
    connect(edit, &QPlainTextEdit::textChanged, this, &Control::Change);
    adoptWidget(edit);
    edit->setVisible(visible);
    edit->setEnabled(enabled);
}

void Control::SetHostedWidget(QWidget* widget)
{
    if (kind_ != ControlKind::Hosted)
        fail(*this, "HostedWidget");
    QWidget* old = widget_;
    QWidget* parent = old->parentWidget();
    const bool visible = !old->isHidden();
    const bool enabled = old->isEnabled();
    widget_ = nullptr;
    delete old;
    // The hosted widget takes the placeholder's parent, and adoptWidget gives it the control's
    // name, events, tool tip and geometry.
    widget->setParent(parent);
    adoptWidget(widget);
    widget->setVisible(visible);
    widget->setEnabled(enabled);
}

} // namespace forms
