#include "control.h"

#include "form.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace forms
{

namespace
{

const char* const kControlProperty = "forms.control";

int toPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

bool hasGeometry(ControlKind kind)
{
    return kind != ControlKind::MenuItem && kind != ControlKind::Timer && kind != ControlKind::Line;
}

bool hasFont(ControlKind kind)
{
    switch (kind) {
    case ControlKind::MenuItem:
    case ControlKind::Timer:
    case ControlKind::Line:
    case ControlKind::Image:
    case ControlKind::Shape:
    case ControlKind::HScrollBar:
    case ControlKind::VScrollBar:
        return false;
    default:
        return true;
    }
}

bool hasCaption(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::CommandButton:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
    case ControlKind::Frame:
    case ControlKind::MenuItem:
        return true;
    default:
        return false;
    }
}

bool hasPicture(ControlKind kind)
{
    return kind == ControlKind::PictureBox || kind == ControlKind::Image;
}

// Controls whose Click comes from the release of the mouse over them; the others have a
// signal of their own that also covers the keyboard.
bool clickOnRelease(ControlKind kind)
{
    switch (kind) {
    case ControlKind::CommandButton:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
    case ControlKind::ComboBox:
    case ControlKind::MenuItem:
    case ControlKind::Timer:
    case ControlKind::Line:
        return false;
    default:
        return true;
    }
}

// Passive controls swallow the mouse events they handled, so that the container below
// them (a picture box, the form's background) does not take them as its own too.
bool swallowsMouse(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::PictureBox:
    case ControlKind::Image:
    case ControlKind::Shape:
    case ControlKind::Frame:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void fail(const Control& control, const char* property)
{
    throw PropertyError(QStringLiteral("%1 has no property %2").arg(control.Name(), property).toStdString());
}

// A widget that only paints a line between two points of its own rectangle and lets the
// mouse through to what lies below.
class LineWidget : public QWidget
{
  public:
    using QWidget::QWidget;
    QPoint from, to;
    QColor colour = Qt::black;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(colour);
        painter.drawLine(from, to);
    }
};

// Settings made on a container (a frame's colour or font) must not spread to the controls
// inside it, so each control holds its own values from the start.
void pinInheritedLook(QWidget* widget)
{
    QPalette palette = widget->palette();
    const QPalette::ColorRole roles[] = {QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                                         QPalette::Window,     QPalette::Button,     QPalette::Base};
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (auto role : roles)
            palette.setColor(group, role, palette.color(group, role));
    widget->setPalette(palette);

    QFont font = widget->font();
    font.setFamily(font.family());
    font.setPointSizeF(font.pointSizeF());
    font.setBold(font.bold());
    font.setItalic(font.italic());
    widget->setFont(font);
}

QLabel* pictureLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setScaledContents(true);
    return label;
}

} // namespace

Control::Control(Form& form, ControlKind kind, const QString& name, int index, Control* container)
    : form_(form), kind_(kind), name_(name), index_(index), container_(container)
{
    setObjectName(name);
    if (kind == ControlKind::MenuItem)
        createMenuItem();
    else if (kind != ControlKind::Timer)
        createWidget();
}

Control::~Control() = default;

Control* Control::FromWidget(const QWidget* widget)
{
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
    action_ = new QAction(&form_);
    action_->setObjectName(name_);
    if (container_ && container_->kind_ == ControlKind::MenuItem)
        container_->submenu()->addAction(action_);
    else
        form_.menuBar()->addAction(action_);
    connect(action_, &QAction::triggered, this, [this] {
        if (action_->isEnabled())
            emit Click();
    });
}

QMenu* Control::submenu()
{
    if (!submenu_) {
        submenu_ = new QMenu(&form_);
        submenu_->setTitle(action_->text());
        action_->setMenu(submenu_);
    }
    return submenu_;
}

void Control::createWidget()
{
    QWidget* parent = container_ && container_->widget_ ? container_->widget_ : form_.clientArea();
    QWidget* w = nullptr;
    switch (kind_) {
    case ControlKind::Label: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = label;
        break;
    }
    case ControlKind::PictureBox:
    case ControlKind::Image:
        w = pictureLabel(parent);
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
    case ControlKind::MenuItem:
    case ControlKind::Timer:
        return;
    }
    adoptWidget(w);
}

void Control::adoptWidget(QWidget* w)
{
    widget_ = w;
    w->setObjectName(name_);
    w->setProperty(kControlProperty, QVariant::fromValue<QObject*>(this));
    w->setMouseTracking(true);
    w->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(this);
    }
    pinInheritedLook(w);
    if (!toolTip_.isEmpty())
        w->setToolTip(toolTip_);
    w->show();
    applyGeometry();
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
    widget->setParent(parent);
    adoptWidget(widget);
    widget->setVisible(visible);
    widget->setEnabled(enabled);
}

bool Control::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonPress)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (!widget_ || !target || !widget_->isEnabled())
        return false;
    // An event that a control inside this one ignored comes up here too: it is not ours,
    // unless that control is disabled, which leaves the mouse to what holds it.
    if (Control* inner = FromWidget(target->childAt(mouse->position().toPoint()));
        inner && inner != this && inner->widget_->isEnabled())
        return false;

    switch (type) {
    case QEvent::MouseMove:
        emit MouseMove();
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && clickOnRelease(kind_) &&
            target->rect().contains(mouse->position().toPoint()))
            emit Click();
        break;
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        break;
    default:
        break;
    }
    return swallowsMouse(kind_);
}

// --- Texts -----------------------------------------------------------------------------

QString Control::ToolTipText() const
{
    return toolTip_;
}

void Control::SetToolTipText(const QString& text)
{
    toolTip_ = text;
    if (widget_)
        widget_->setToolTip(text);
    if (action_)
        action_->setToolTip(text);
}

QString Control::Caption() const
{
    if (!hasCaption(kind_))
        fail(*this, "Caption");
    return caption_;
}

void Control::SetCaption(const QString& text)
{
    if (!hasCaption(kind_))
        fail(*this, "Caption");
    caption_ = text;
    if (action_) {
        action_->setText(text);
        if (submenu_)
            submenu_->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget_)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget_)) {
        button->setText(text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget_)) {
        frame->setTitle(text);
    }
}

QString Control::Text() const
{
    switch (kind_) {
    case ControlKind::TextBox:
        return static_cast<QLineEdit*>(widget_)->text();
    case ControlKind::ComboBox:
        return static_cast<QComboBox*>(widget_)->currentText();
    case ControlKind::ListBox: {
        QListWidgetItem* item = static_cast<QListWidget*>(widget_)->currentItem();
        return item ? item->text() : QString();
    }
    case ControlKind::Grid: {
        QTableWidgetItem* item = static_cast<QTableWidget*>(widget_)->currentItem();
        return item ? item->text() : QString();
    }
    default:
        fail(*this, "Text");
    }
}

void Control::SetText(const QString& text)
{
    switch (kind_) {
    case ControlKind::TextBox:
        static_cast<QLineEdit*>(widget_)->setText(text);
        return;
    case ControlKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget_);
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
        return;
    }
    case ControlKind::ListBox: {
        auto* list = static_cast<QListWidget*>(widget_);
        const auto found = list->findItems(text, Qt::MatchFixedString);
        list->setCurrentItem(found.isEmpty() ? nullptr : found.front());
        return;
    }
    case ControlKind::Grid: {
        auto* grid = static_cast<QTableWidget*>(widget_);
        if (grid->currentRow() < 0 || grid->currentColumn() < 0)
            throw PropertyError(QStringLiteral("%1 has no current cell").arg(name_).toStdString());
        grid->setItem(grid->currentRow(), grid->currentColumn(), new QTableWidgetItem(text));
        return;
    }
    default:
        fail(*this, "Text");
    }
}

// --- Geometry --------------------------------------------------------------------------

void Control::requireGeometry(const char* property) const
{
    if (!hasGeometry(kind_))
        fail(*this, property);
}

void Control::requireLine(const char* property) const
{
    if (kind_ != ControlKind::Line)
        fail(*this, property);
}

double Control::Left() const
{
    requireGeometry("Left");
    return left_;
}

double Control::Top() const
{
    requireGeometry("Top");
    return top_;
}

double Control::Width() const
{
    requireGeometry("Width");
    return width_;
}

double Control::Height() const
{
    requireGeometry("Height");
    return height_;
}

void Control::SetLeft(double twips)
{
    Move(twips, Top(), width_, height_);
}

void Control::SetTop(double twips)
{
    Move(Left(), twips, width_, height_);
}

void Control::SetWidth(double twips)
{
    Move(Left(), top_, twips, height_);
}

void Control::SetHeight(double twips)
{
    Move(Left(), top_, width_, twips);
}

void Control::Move(double left, double top, double width, double height)
{
    requireGeometry("Move");
    if (width < 0 || height < 0)
        throw PropertyError(QStringLiteral("%1: negative size").arg(name_).toStdString());
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyGeometry();
}

double Control::X1() const
{
    requireLine("X1");
    return x1_;
}

double Control::Y1() const
{
    requireLine("Y1");
    return y1_;
}

double Control::X2() const
{
    requireLine("X2");
    return x2_;
}

double Control::Y2() const
{
    requireLine("Y2");
    return y2_;
}

void Control::SetLine(double x1, double y1, double x2, double y2)
{
    requireLine("X1");
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    applyGeometry();
}

void Control::applyGeometry()
{
    if (!widget_)
        return;
    if (kind_ != ControlKind::Line) {
        widget_->setGeometry(toPixels(left_), toPixels(top_), toPixels(width_), toPixels(height_));
        return;
    }
    const QPoint a(toPixels(x1_), toPixels(y1_));
    const QPoint b(toPixels(x2_), toPixels(y2_));
    const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                    QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    auto* line = static_cast<LineWidget*>(widget_);
    line->setGeometry(box);
    line->from = a - box.topLeft();
    line->to = b - box.topLeft();
    line->update();
}

// --- Font and colours ------------------------------------------------------------------

QWidget* Control::font_target() const
{
    if (!hasFont(kind_) || !widget_)
        fail(*this, "Font");
    return widget_;
}

QString Control::FontName() const
{
    return font_target()->font().family();
}

float Control::FontSize() const
{
    return static_cast<float>(font_target()->font().pointSizeF());
}

bool Control::FontBold() const
{
    return font_target()->font().bold();
}

bool Control::FontItalic() const
{
    return font_target()->font().italic();
}

void Control::SetFont(const QString& name, float size, bool bold, bool italic)
{
    QWidget* target = font_target();
    if (size <= 0)
        throw PropertyError(QStringLiteral("%1: font size %2").arg(name_).arg(size).toStdString());
    QFont font = target->font();
    font.setFamily(name);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    target->setFont(font);
}

void Control::SetFontSize(float points)
{
    QWidget* target = font_target();
    SetFont(target->font().family(), points, target->font().bold(), target->font().italic());
}

void Control::SetFontBold(bool bold)
{
    QWidget* target = font_target();
    QFont font = target->font();
    font.setBold(bold);
    target->setFont(font);
}

QWidget* Control::colourTarget(const char* property) const
{
    switch (kind_) {
    case ControlKind::MenuItem:
    case ControlKind::Timer:
    case ControlKind::Image:
        fail(*this, property);
    default:
        return widget_;
    }
}

QColor Control::ForeColor() const
{
    if (kind_ == ControlKind::Line)
        return lineColour_;
    if (kind_ == ControlKind::Shape)
        fail(*this, "ForeColor");
    QWidget* w = colourTarget("ForeColor");
    return w->palette().color(QPalette::Active, w->foregroundRole());
}

void Control::SetForeColor(const QColor& colour)
{
    if (kind_ == ControlKind::Line) {
        lineColour_ = colour;
        static_cast<LineWidget*>(widget_)->colour = colour;
        widget_->update();
        return;
    }
    if (kind_ == ControlKind::Shape)
        fail(*this, "ForeColor");
    QWidget* w = colourTarget("ForeColor");
    // The disabled look stays the platform's, as a disabled control is shown greyed.
    QPalette palette = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, w->foregroundRole(), colour);
        palette.setColor(group, QPalette::WindowText, colour);
    }
    w->setPalette(palette);
}

QColor Control::BackColor() const
{
    if (kind_ == ControlKind::Line)
        fail(*this, "BackColor");
    QWidget* w = colourTarget("BackColor");
    return w->palette().color(QPalette::Active, w->backgroundRole());
}

void Control::SetBackColor(const QColor& colour)
{
    if (kind_ == ControlKind::Line)
        fail(*this, "BackColor");
    QWidget* w = colourTarget("BackColor");
    QPalette palette = w->palette();
    palette.setColor(w->backgroundRole(), colour);
    w->setPalette(palette);
    if (!w->property("forms.transparent").toBool())
        w->setAutoFillBackground(true);
}

void Control::SetBackStyleTransparent(bool transparent)
{
    if (kind_ != ControlKind::Label && kind_ != ControlKind::Shape)
        fail(*this, "BackStyle");
    widget_->setProperty("forms.transparent", transparent);
    widget_->setAutoFillBackground(!transparent);
}

void Control::SetAlignment(Qt::Alignment alignment)
{
    if (auto* label = qobject_cast<QLabel*>(widget_); label && kind_ == ControlKind::Label)
        label->setAlignment(alignment);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget_))
        edit->setAlignment(alignment);
    else
        fail(*this, "Alignment");
}

// --- State -----------------------------------------------------------------------------

bool Control::Enabled() const
{
    if (action_)
        return action_->isEnabled();
    if (kind_ == ControlKind::Timer)
        return timerEnabled_;
    return widget_->isEnabled();
}

void Control::SetEnabled(bool enabled)
{
    if (action_)
        action_->setEnabled(enabled);
    else if (kind_ == ControlKind::Timer)
        timerEnabled_ = enabled;
    else
        widget_->setEnabled(enabled);
}

bool Control::Visible() const
{
    if (action_)
        return action_->isVisible();
    if (kind_ == ControlKind::Timer)
        fail(*this, "Visible");
    return !widget_->isHidden();
}

void Control::SetVisible(bool visible)
{
    if (action_)
        action_->setVisible(visible);
    else if (kind_ == ControlKind::Timer)
        fail(*this, "Visible");
    else
        widget_->setVisible(visible);
}

int Control::Value() const
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget_);
        button && (kind_ == ControlKind::CheckBox || kind_ == ControlKind::OptionButton))
        return button->isChecked() ? 1 : 0;
    if (auto* bar = qobject_cast<QScrollBar*>(widget_))
        return bar->value();
    fail(*this, "Value");
}

void Control::SetValue(int value)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget_);
        button && (kind_ == ControlKind::CheckBox || kind_ == ControlKind::OptionButton)) {
        // An exclusive option cannot be cleared by Qt on its own; the program may clear it.
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(exclusive && value != 0);
        button->setChecked(value != 0);
        button->setAutoExclusive(exclusive);
        return;
    }
    if (auto* bar = qobject_cast<QScrollBar*>(widget_)) {
        bar->setValue(value);
        return;
    }
    fail(*this, "Value");
}

// --- Pictures --------------------------------------------------------------------------

void Control::SetPicture(const QPixmap& picture)
{
    if (!hasPicture(kind_))
        fail(*this, "Picture");
    static_cast<QLabel*>(widget_)->setPixmap(picture);
}

bool Control::LoadPicture(const QString& path)
{
    if (!hasPicture(kind_))
        fail(*this, "Picture");
    QPixmap picture;
    if (!picture.load(path))
        return false;
    SetPicture(picture);
    return true;
}

QPixmap Control::Picture() const
{
    if (!hasPicture(kind_))
        fail(*this, "Picture");
    return static_cast<QLabel*>(widget_)->pixmap();
}

void Control::SetHandCursor(bool hand)
{
    if (!widget_)
        fail(*this, "MousePointer");
    if (hand)
        widget_->setCursor(Qt::PointingHandCursor);
    else
        widget_->unsetCursor();
}

// --- Design state ----------------------------------------------------------------------

void Control::rememberDesign()
{
    Design d{left_,    top_, width_,    height_, x1_,   y1_,  x2_,  y2_, caption_, {},
             toolTip_, Tag,  DataField, {},      false, true, true, {},  false};
    if (widget_) {
        d.hasFont = hasFont(kind_);
        d.font = widget_->font();
        d.palette = widget_->palette();
        d.autoFill = widget_->autoFillBackground();
        d.visible = !widget_->isHidden();
        d.enabled = widget_->isEnabled();
    } else if (action_) {
        d.visible = action_->isVisible();
        d.enabled = action_->isEnabled();
    } else {
        d.enabled = timerEnabled_;
    }
    if (kind_ == ControlKind::TextBox)
        d.text = Text();
    design_ = d;
}

void Control::restoreDesign()
{
    if (!design_)
        return;
    const Design& d = *design_;
    left_ = d.left, top_ = d.top, width_ = d.width, height_ = d.height;
    x1_ = d.x1, y1_ = d.y1, x2_ = d.x2, y2_ = d.y2;
    Tag = d.tag;
    DataField = d.dataField;
    SetToolTipText(d.toolTip);
    if (hasCaption(kind_))
        SetCaption(d.caption);
    if (kind_ == ControlKind::TextBox)
        SetText(d.text);
    if (widget_) {
        if (d.hasFont)
            widget_->setFont(d.font);
        widget_->setPalette(d.palette);
        widget_->setAutoFillBackground(d.autoFill);
        widget_->setVisible(d.visible);
        widget_->setEnabled(d.enabled);
        applyGeometry();
    } else if (action_) {
        action_->setVisible(d.visible);
        action_->setEnabled(d.enabled);
    } else {
        timerEnabled_ = d.enabled;
    }
}

} // namespace forms
