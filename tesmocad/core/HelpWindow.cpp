/*
 * A help window that builds its parts only when first needed: the constructor just makes it a
 * top-level window. Navigate, the bar toggles and SetVisible all go through built(), while Address
 * returns empty before anything is built. Before the window is shown, and again when a new modal
 * window blocks it, it is made transient for the active modal window so that it stays above that
 * window. Closing only sets closed_.
 */
#include "core/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

HelpWindow::HelpWindow()
{
    setWindowFlag(Qt::Window);
}

HelpWindow& HelpWindow::built()
{
    // All parts are created together below, so page_ alone tells whether they exist.
    if (page_)
        return *this;
    menuBar_ = new QMenuBar(this);
    toolBar_ = new QToolBar(this);
    addressBar_ = new QLineEdit(this);
    page_ = new QTextBrowser(this);
    statusBar_ = new QStatusBar(this);
    // The layout is given `this`, so it becomes this widget's layout and owns the placement of
    // every bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(toolBar_);
    layout->addWidget(addressBar_);
    layout->addWidget(page_, 1);
    layout->addWidget(statusBar_);

    // Pages of the program open here; anything else goes to the desktop's browser.
    page_->setOpenLinks(false);
    connect(page_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isLocalFile() || url.isRelative())
            page_->setSource(url);
        else
            QDesktopServices::openUrl(url);
    });
    connect(page_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        // Only a local file shows a path; a non-file source leaves the address bar empty.
        addressBar_->setText(url.toLocalFile());
        setWindowTitle(page_->documentTitle());
    });
    connect(page_, &QTextBrowser::highlighted, this,
            [this](const QUrl& url) { statusBar_->showMessage(url.toString()); });

    QMenu* file = menuBar_->addMenu(tr("&File"));
    file->addAction(tr("&Close"), this, &QWidget::close);
    // Back, Forward and Home act on the page's own history, which setSource fills.
    toolBar_->addAction(tr("Back"), page_, &QTextBrowser::backward);
    toolBar_->addAction(tr("Forward"), page_, &QTextBrowser::forward);
    toolBar_->addAction(tr("Home"), page_, &QTextBrowser::home);
    addressBar_->setReadOnly(true);
    return *this;
}

void HelpWindow::Navigate(const QString& address)
{
    built().page_->setSource(QUrl::fromLocalFile(address));
}

QString HelpWindow::Address() const
{
    return page_ ? page_->source().toLocalFile() : QString();
}

void HelpWindow::SetVisible(bool visible)
{
    if (visible) {
        built();
        appartieneAllaFinestraModale();
    }
    setVisible(visible);
    if (visible) {
        raise();
        activateWindow();
    }
}

void HelpWindow::appartieneAllaFinestraModale()
{
    // A modal window blocks every window but its own: help opened from it belongs to it, so
    // that it stays in front of it and answers the user while it is open.
    QWidget* modal = QApplication::activeModalWidget();
    // When the help window is itself the modal one, it is not made transient for itself.
    if (modal == this)
        return;
    // windowHandle() is null until a native window exists, so create() makes one first.
    create();
    QWindow* owner = modal ? modal->window()->windowHandle() : nullptr;
    // The transient parent is set only when it differs, and a null owner detaches the window from
    // any previous modal window.
    if (windowHandle()->transientParent() != owner)
        windowHandle()->setTransientParent(owner);
}

void HelpWindow::Place(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
}

void HelpWindow::SetAddressBar(bool on)
{
    built().addressBar_->setVisible(on);
}
void HelpWindow::SetMenuBar(bool on)
{
    built().menuBar_->setVisible(on);
}
void HelpWindow::SetStatusBar(bool on)
{
    built().statusBar_->setVisible(on);
}
void HelpWindow::SetToolBar(bool on)
{
    built().toolBar_->setVisible(on);
}

bool HelpWindow::event(QEvent* event)
{
    // The modal window it belonged to closed and another one now blocks it: it belongs to that.
    if (event->type() == QEvent::WindowBlocked && isVisible()) {
        // The base handler runs first, then the window is attached to the modal window now active.
        const bool handled = QWidget::event(event);
        appartieneAllaFinestraModale();
        return handled;
    }
    return QWidget::event(event);
}

void HelpWindow::closeEvent(QCloseEvent* event)
{
    // The flag is never cleared, so once the window is closed, Closed() stays true for this
    // object.
    closed_ = true;
    event->accept();
}
