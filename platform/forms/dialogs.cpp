/*
 * Supplies the Qt side of the user's part of the program: a message box built from a style number,
 * and a modal runner that spins a nested event loop. Beside them sit the file-scope slots for an
 * installed replacement of each, a beep listener, a modal listener and a screen-size override.
 * MsgBox and CurrentModalRunner use the installed object when one is set and fall back to the Qt
 * one otherwise. MsgBox and Beep also tell their listeners. The setters and getters only swap
 * pointers and functions, so a caller that installs an object must keep it alive until it puts
 * back what it found.
 */
#include "dialogs.h"

#include "form.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace forms
{

namespace
{

class QtMessageBoxes : public MessageBoxes
{
  public:
    int Show(const QString& prompt, int style, const QString& title) override
    {
        // A library called by a client without a widget application shows nothing there.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return 0;
        QMessageBox box;
        box.setWindowTitle(title);
        box.setText(prompt);
        box.setIcon(iconOf(style));
        // The low three bits pick the buttons: style 35 (YesNoCancel plus Question) gives 35 & 7 =
        // 3, a Yes/No/Cancel box; OkOnly and any unlisted value such as 2 get a lone Ok.
        switch (style & 7) {
        case msg::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case msg::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case msg::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        // With DefaultButton2 the default is Cancel in an Ok/Cancel box and No in the others.
        if (style & msg::DefaultButton2)
            box.setDefaultButton((style & 7) == msg::OkCancel ? QMessageBox::Cancel : QMessageBox::No);
        // Maps Qt's button back to the program's numbers; Ok and any other result come back as
        // msg::Ok.
        switch (box.exec()) {
        case QMessageBox::Yes:
            return msg::Yes;
        case QMessageBox::No:
            return msg::No;
        case QMessageBox::Cancel:
            return msg::Cancel;
        default:
            return msg::Ok;
        }
    }

  private:
    static QMessageBox::Icon iconOf(int style)
    {
        // Bits 4 to 6 pick the icon: style 52 (YesNo plus Exclamation) gives 52 & 0x70 = 48, a
        // warning; unlisted values such as 80 show no icon.
        switch (style & 0x70) {
        case msg::Critical:
            return QMessageBox::Critical;
        case msg::Question:
            return QMessageBox::Question;
        case msg::Exclamation:
            return QMessageBox::Warning;
        case msg::Information:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
        }
    }
};

// Runs the window application-modal in a nested event loop until it is hidden, which an
// unload does too.
class QtModalRunner : public ModalRunner
{
  public:
    void Run(Form& form) override
    {
        // The guard notices a form destroyed while the loop runs, so that nothing after the loop
        // touches it.
        QPointer<Form> guard(&form);
        QEventLoop loop;
        HideWatcher watcher(loop);
        form.installEventFilter(&watcher);
        form.setWindowModality(Qt::ApplicationModal);
        if (form.Maximized())
            form.showMaximized();
        else
            form.show();
        // A quit requested before exec does not end a later exec, so a window whose load or show
        // already hid it must not enter the loop.
        if (form.isVisible())
            loop.exec();
        if (!guard)
            return;
        // The watcher lives in this stack frame, so it is taken off the surviving form before
        // returning.
        form.removeEventFilter(&watcher);
        const bool visible = form.isVisible();
        if (visible)
            form.hide(); // modality can change only on a hidden window
        form.setWindowModality(Qt::NonModal);
    }

  private:
    class HideWatcher : public QObject
    {
      public:
        explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}

      protected:
        // Only watches: returning false lets the form handle every event, including the Hide that
        // ends the run.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide || event->type() == QEvent::Destroy)
                loop_.quit();
            return false;
        }

      private:
        QEventLoop& loop_;
    };
};

QtMessageBoxes qtMessageBoxes;
QtModalRunner qtModalRunner;
// Not owned; nullptr means the Qt implementations above are used.
MessageBoxes* installedBoxes = nullptr;
ModalRunner* installedRunner = nullptr;
std::function<void()> beepListener;
std::function<void()> modalListener;
// Zero or less means no override, and the real primary screen is measured.
double screenWidthOverride = 0;
double screenHeightOverride = 0;

// An empty rectangle when there is no primary screen, which makes both screen sizes 0 twips.
QRect screenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

int MsgBox(const QString& prompt, int style, const QString& title)
{
    // Told before every box, also when a scripted implementation answers it without showing
    // anything.
    if (modalListener)
        modalListener();
    MessageBoxes& boxes = installedBoxes ? *installedBoxes : qtMessageBoxes;
    return boxes.Show(prompt, style, title);
}

void Beep()
{
    QApplication::beep();
    if (beepListener)
        beepListener();
}

void DoEvents()
{
    QCoreApplication::processEvents();
}

double ScreenWidthTwips()
{
    if (screenWidthOverride > 0)
        return screenWidthOverride;
    return screenGeometry().width() * kTwipsPerPixel;
}

double ScreenHeightTwips()
{
    if (screenHeightOverride > 0)
        return screenHeightOverride;
    return screenGeometry().height() * kTwipsPerPixel;
}

void SetMessageBoxes(MessageBoxes* boxes)
{
    installedBoxes = boxes;
}

void SetModalRunner(ModalRunner* runner)
{
    installedRunner = runner;
}

ModalRunner& CurrentModalRunner()
{
    // Form::ShowModal runs each modal window through whatever this returns.
    return installedRunner ? *installedRunner : qtModalRunner;
}

MessageBoxes* InstalledMessageBoxes()
{
    return installedBoxes;
}

ModalRunner* InstalledModalRunner()
{
    return installedRunner;
}

const std::function<void()>& BeepListener()
{
    return beepListener;
}

void SetBeepListener(std::function<void()> listener)
{
    beepListener = std::move(listener);
}

const std::function<void()>& ModalListener()
{
    return modalListener;
}

void SetModalListener(std::function<void()> listener)
{
    modalListener = std::move(listener);
}

void SetScreenSizeOverride(double widthTwips, double heightTwips)
{
    // Each size is tested on its own, so overriding only the width keeps the real screen's height.
    screenWidthOverride = widthTwips;
    screenHeightOverride = heightTwips;
}

} // namespace forms
