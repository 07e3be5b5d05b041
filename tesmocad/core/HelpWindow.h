// The help window: a page viewer of the program's own, placed and sized by its callers in
// screen pixels, with switchable address bar, menu bar, status bar and tool bar. Links to
// outside pages open in the desktop's browser.
#pragma once

#include <QWidget>

class QLineEdit;
class QMenuBar;
class QStatusBar;
class QTextBrowser;
class QToolBar;

class HelpWindow : public QWidget
{
    Q_OBJECT
  public:
    HelpWindow();

    void Navigate(const QString& address);
    QString Address() const;

    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible);
    // True once the user closed the window: it no longer answers and must be replaced.
    bool Closed() const { return closed_; }

    void Place(int left, int top, int width, int height);
    void SetAddressBar(bool on);
    void SetMenuBar(bool on);
    void SetStatusBar(bool on);
    void SetToolBar(bool on);

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The window is made at start-up but used later, if ever: its parts are built on first use,
    // so that starting the program does not wait for them. Returns the window, built.
    HelpWindow& built();
    // Makes the window belong to the modal window open now (none: to no window).
    void appartieneAllaFinestraModale();

    QMenuBar* menuBar_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLineEdit* addressBar_ = nullptr;
    QTextBrowser* page_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    bool closed_ = false;
};
