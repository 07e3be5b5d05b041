// A window of the program: a Qt widget that keeps its controls in one ordered collection
// (every element of a control array, every menu item and every control inside a frame is
// a member of its own), is loaded on first reference, and is shown modeless or modal.
#pragma once

#include "control.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;
class QMenuBar;

namespace forms
{

class Form : public QWidget
{
    Q_OBJECT
  public:
    // `designWidth` and `designHeight` in twips: the size the window was laid out for.
    Form(const QString& name, double designWidth, double designHeight, QWidget* parent = nullptr);
    ~Form() override;

    const QString& Name() const { return name_; }
    QString Caption() const;
    void SetCaption(const QString& caption);

    // Size in twips of the window with its menu bar (the desktop's frame around it is not
    // counted). A maximized window keeps its size: a change is refused.
    double Width() const;
    double Height() const;
    void SetWidth(double twips);
    void SetHeight(double twips);
    bool Maximized() const { return maximized_; }
    void SetMaximized(bool maximized);
    void SetBorderless(bool borderless);

    // Adds a control; the order of calls is the order of the collection. `container` is a
    // frame or picture box already on this form (anything else is std::invalid_argument). A menu item goes under `container` when
    // that is a menu item, else on the form's menu bar.
    Control& Add(ControlKind kind, const QString& name, int index = -1, Control* container = nullptr);
    const std::vector<Control*>& Controls() const { return controls_; }
    // The control of that name (any case) and array index; nullptr when there is none.
    Control* Find(const QString& name, int index = -1) const;
    // As Find, but a missing control is a PropertyError naming it.
    Control& operator()(const QString& name, int index = -1) const;

    // Life cycle. The first Load runs OnLoad once; Show loads and shows the window
    // modeless; ShowModal loads and runs it modal through the modal runner (dialogs.h)
    // and returns when it is hidden or unloaded; Unload runs OnUnload, hides the window
    // and forgets the loaded state, so that the next reference loads it anew: the controls
    // go back to what they carried at the first load (places, fonts, colours, texts) before
    // OnLoad runs again.
    void Load();
    bool IsLoaded() const { return loaded_; }
    void Show();
    void ShowModal();
    bool IsModal() const { return modal_; }
    // The window a modal run was opened in front of (the last window shown before it that is
    // still on the screen); nullptr when none.
    Form* Owner() const;
    void Unload();
    // Escape unloads the window, as a close box would: the way out of a window that has no
    // button for it on a desktop that draws no window frames.
    void UnloadOnEscape();
    // Runs OnActivate; Qt's window activation calls it too.
    void Activate();

    QMenuBar* menuBar();

  signals:
    void Unloaded();
    void MouseMove(); // over the window's own background

  protected:
    virtual void OnLoad() {}
    virtual void OnActivate() {}
    // Return false to keep the window.
    virtual bool OnQueryUnload() { return true; }
    virtual void OnUnload() {}

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    friend class Control;
    QWidget* clientArea() const;
    void centreOnFirstShow();

    QString name_;
    double designWidth_, designHeight_;
    std::vector<Control*> controls_;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    bool loaded_ = false;
    bool modal_ = false;
    bool maximized_ = false;
    bool shownOnce_ = false;
    bool designRemembered_ = false; // the controls' design values are kept from the first load
};

} // namespace forms
