#include "form.h"

#include "dialogs.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace forms
{

namespace
{

int toPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

bool canContain(ControlKind kind)
{
    return kind == ControlKind::Frame || kind == ControlKind::PictureBox;
}

// The windows shown, the one shown or run modal last at the end: a modal window's owner is
// the last one still on the screen.
std::vector<QPointer<Form>>& shownForms()
{
    static std::vector<QPointer<Form>> forms;
    return forms;
}

void markShown(Form* form)
{
    auto& forms = shownForms();
    std::erase_if(forms, [form](const QPointer<Form>& f) { return f.isNull() || f == form; });
    forms.emplace_back(form);
}

Form* ownerOf(const Form* form)
{
    const auto& forms = shownForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (*it && *it != form && (*it)->isVisible())
            return *it;
    return nullptr;
}

} // namespace

Form::Form(const QString& name, double designWidth, double designHeight, QWidget* parent)
    : QWidget(parent, Qt::Window), name_(name), designWidth_(designWidth), designHeight_(designHeight)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client_ = new QWidget(this);
    client_->setMouseTracking(true);
    layout->addWidget(client_);
    setMouseTracking(true);
    resize(toPixels(designWidth), toPixels(designHeight));
}

Form::~Form()
{
    // Controls inside containers come after them: going backwards frees inner ones first.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        delete *it;
    controls_.clear();
}

QString Form::Caption() const
{
    return windowTitle();
}

void Form::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

double Form::Width() const
{
    return width() * kTwipsPerPixel;
}

double Form::Height() const
{
    return height() * kTwipsPerPixel;
}

void Form::SetWidth(double twips)
{
    if (maximized_)
        return;
    resize(toPixels(twips), height());
}

void Form::SetHeight(double twips)
{
    if (maximized_)
        return;
    resize(width(), toPixels(twips));
}

void Form::SetMaximized(bool maximized)
{
    maximized_ = maximized;
    const Qt::WindowStates state =
        maximized ? (windowState() | Qt::WindowMaximized) : (windowState() & ~Qt::WindowMaximized);
    setWindowState(state);
}

void Form::SetBorderless(bool borderless)
{
    const bool wasVisible = isVisible();
    Qt::WindowFlags flags = windowFlags();
    const Qt::WindowFlags noFrame = Qt::FramelessWindowHint | Qt::Tool;
    setWindowFlags(borderless ? (flags | noFrame) : (flags & ~noFrame));
    if (wasVisible)
        show();
}

Control& Form::Add(ControlKind kind, const QString& name, int index, Control* container)
{
    if (container && &container->Parent() != this)
        throw std::invalid_argument("container of " + name.toStdString() + " is on another form");
    if (kind == ControlKind::MenuItem) {
        if (container && container->Kind() != ControlKind::MenuItem)
            container = nullptr;
    } else if (container && !canContain(container->Kind())) {
        throw std::invalid_argument(container->Name().toStdString() + " cannot hold " + name.toStdString());
    }
    auto* control = new Control(*this, kind, name, index, container);
    controls_.push_back(control);
    return *control;
}

Control* Form::Find(const QString& name, int index) const
{
    for (Control* control : controls_)
        if (control->Index() == index && control->Name().compare(name, Qt::CaseInsensitive) == 0)
            return control;
    return nullptr;
}

Control& Form::operator()(const QString& name, int index) const
{
    if (Control* control = Find(name, index))
        return *control;
    const QString what = index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
    throw PropertyError(QStringLiteral("%1 has no control %2").arg(name_, what).toStdString());
}

void Form::Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    // The first load records how the window was designed; a later one starts from that
    // again, as the load code translates and rescales from the design values.
    if (!designRemembered_) {
        for (Control* control : controls_)
            control->rememberDesign();
        designRemembered_ = true;
    } else {
        for (Control* control : controls_)
            control->restoreDesign();
        // A maximized window too: its load code rescales from the design size, as at the
        // first load, and showing it maximizes it again.
        if (!maximized_ || isHidden())
            resize(toPixels(designWidth_), toPixels(designHeight_));
    }
    try {
        OnLoad();
    } catch (...) {
        // A load that failed leaves the window unloaded, so that the next Show loads it again.
        loaded_ = false;
        throw;
    }
}

void Form::Show()
{
    Load();
    if (!loaded_)
        return; // the load code unloaded the window again
    centreOnFirstShow();
    if (maximized_) {
        // Without a window manager nothing maximizes the window: fill the screen ourselves.
        if (QScreen* s = screen())
            setGeometry(s->availableGeometry());
        showMaximized();
    } else {
        show();
    }
    raise();
    activateWindow();
    markShown(this);
}

void Form::centreOnFirstShow()
{
    // A window opens in the middle of the screen the first time; after that it stays where
    // the user put it.
    if (shownOnce_ || maximized_)
        return;
    shownOnce_ = true;
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Form::ShowModal()
{
    Load();
    if (!loaded_)
        return;
    centreOnFirstShow();
    // In front of the window it was opened from, whatever the desktop does with focus.
    Form* owner = ownerOf(this);
    create();
    if (windowHandle())
        windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
    markShown(this);
    modal_ = true;
    struct ModalEnd {
        bool& flag;
        ~ModalEnd() { flag = false; }
    } end{modal_};
    if (const auto& listener = ModalListener())
        listener();
    CurrentModalRunner().Run(*this);
}

void Form::Unload()
{
    if (!loaded_) {
        hide();
        return;
    }
    if (!OnQueryUnload())
        return;
    OnUnload();
    hide();
    loaded_ = false;
    emit Unloaded();
}

void Form::UnloadOnEscape()
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { Unload(); });
}

Form* Form::Owner() const
{
    QWindow* parent = windowHandle() ? windowHandle()->transientParent() : nullptr;
    for (const auto& f : shownForms())
        if (f && f->windowHandle() == parent && parent)
            return f;
    return nullptr;
}

void Form::Activate()
{
    OnActivate();
}

QMenuBar* Form::menuBar()
{
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        menuBar_->setNativeMenuBar(false);
        layout()->setMenuBar(menuBar_);
    }
    return menuBar_;
}

QWidget* Form::clientArea() const
{
    return client_;
}

bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && loaded_)
        Activate();
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    // The close box is an unload, which the window's own code may refuse.
    event->ignore();
    Unload();
}

void Form::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}

void Form::mouseMoveEvent(QMouseEvent* event)
{
    // Moves that a control let pass come up here too; only the bare background counts,
    // and a disabled control, which leaves the mouse to the window.
    Control* under = Control::FromWidget(childAt(event->position().toPoint()));
    if (!under || !under->widget()->isEnabled())
        emit MouseMove();
    QWidget::mouseMoveEvent(event);
}

} // namespace forms
