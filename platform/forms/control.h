// One control of a form: a Qt widget (or menu action) with the properties the program's
// windows read and write by name. Positions and sizes are in twips (15 to a pixel), as
// the windows were designed; fonts in points.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>
#include <utility>

class QAction;
class QMenu;
class QWidget;

namespace forms
{

constexpr double kTwipsPerPixel = 15.0;

enum class ControlKind {
    Label,
    PictureBox,
    CheckBox,
    Frame,
    CommandButton,
    OptionButton,
    MenuItem,
    TextBox,
    ComboBox,
    ListBox,
    Timer,
    Line,
    Image,
    Shape,
    HScrollBar,
    VScrollBar,
    Grid,
    DriveList,
    FolderList,
    Hosted, // a control of another component placed on the form (drawing view, ...)
};

// Raised when a property is read or written on a kind of control that does not have it
// (the width of a menu item, the caption of a line). Callers that go over every control
// of a form catch it and carry on with the next property.
class PropertyError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

class Form;

class Control : public QObject
{
    Q_OBJECT
  public:
    // Created by Form::Add only. `container` is a frame or picture box holding it.
    Control(Form& form, ControlKind kind, const QString& name, int index, Control* container);
    ~Control() override;

    ControlKind Kind() const { return kind_; }
    const QString& Name() const { return name_; }
    int Index() const { return index_; } // element of a control array; -1 when not in one
    Form& Parent() const { return form_; }
    Control* Container() const { return container_; }

    // Texts that carry translation keys and layout marks.
    QString Tag;
    QString DataField;
    QString ToolTipText() const;
    void SetToolTipText(const QString& text);

    // Caption of labels, buttons, check and option boxes, frames and menu items.
    QString Caption() const;
    void SetCaption(const QString& text);
    // Text of text boxes, combo boxes, list selections and the current grid cell. On a
    // combo box that is not editable (the default) or a list, setting it selects the entry
    // of that text, ignoring case.
    QString Text() const;
    void SetText(const QString& text);

    // Geometry in twips. Lines have X1..Y2 instead; menu items and timers have none.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void SetLeft(double twips);
    void SetTop(double twips);
    void SetWidth(double twips);
    void SetHeight(double twips);
    void Move(double left, double top, double width, double height);
    double X1() const;
    double Y1() const;
    double X2() const;
    double Y2() const;
    void SetLine(double x1, double y1, double x2, double y2);

    // Font and colours. Menu items, timers, lines, images and shapes have no font.
    QString FontName() const;
    float FontSize() const;
    bool FontBold() const;
    bool FontItalic() const;
    void SetFont(const QString& name, float size, bool bold = false, bool italic = false);
    void SetFontSize(float points);
    void SetFontBold(bool bold);
    QColor ForeColor() const;
    void SetForeColor(const QColor& colour);
    QColor BackColor() const;
    void SetBackColor(const QColor& colour);
    void SetBackStyleTransparent(bool transparent);
    void SetAlignment(Qt::Alignment alignment);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);

    // Check boxes and option buttons: 0 unchecked, 1 checked. Scroll bars: the position.
    int Value() const;
    void SetValue(int value);

    // Picture boxes and images.
    void SetPicture(const QPixmap& picture);
    bool LoadPicture(const QString& path); // false when the file cannot be read
    // The picture file as LoadPicture reads it; null when it cannot be read. Safe on any
    // thread, so a window can have its pictures read while it is still being built.
    static QImage ReadPicture(const QString& path);
    QPixmap Picture() const;
    // Starts stretching the picture to the control's present size on a worker thread, so that
    // the first paint of a window being opened finds it done. Shows nothing different; a
    // control resized or given another picture afterwards stretches it itself as before.
    void ScalePictureAhead();

    // A pointing-hand cursor over a clickable control.
    void SetHandCursor(bool hand);

    // The Qt object behind the control: a widget for every kind but menu items (an
    // action) and timers (neither). Windows place hosted controls through widget().
    QWidget* widget() const { return widget_; }
    QAction* action() const { return action_; }
    // A hosted control gets its widget here; the form reparents and places it.
    void SetHostedWidget(QWidget* widget);
    // Makes a text box multi-line: its text wraps and Enter starts a new line. Text, SetText
    // and Change work as before. Called while the window is built.
    void SetMultiLine();

    // The control whose widget is `widget` or holds it (an inner part of a combo box, the
    // viewport of a list); nullptr for the form's own widgets.
    static Control* FromWidget(const QWidget* widget);

  signals:
    void Click();
    void DblClick();
    void MouseMove();
    void Change();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class Form;
    // What the window carried before its first load; a reload starts again from it, as
    // the window's own code (translation, rescaling) expects design values on every load.
    struct Design {
        double left, top, width, height, x1, y1, x2, y2;
        QString caption, text, toolTip, tag, dataField;
        QFont font;
        bool hasFont, enabled, visible;
        QPalette palette;
        bool autoFill;
        // What the user changes: checks, options, positions, chosen entries and lists.
        int value = 0;
        bool checked = false;
        QList<std::pair<QString, QVariant>> entries;
        int current = -1;
        int rows = 0, columns = 0;
        QStringList cells; // row by row
    };
    void rememberContent(Design& d) const;
    void restoreContent(const Design& d);
    void rememberDesign();
    void restoreDesign();

    void createWidget();
    void createMenuItem();
    void adoptWidget(QWidget* widget);
    void applyGeometry();
    void requireGeometry(const char* property) const;
    void requireLine(const char* property) const;
    QWidget* font_target() const;
    QWidget* colourTarget(const char* property) const;
    QMenu* submenu();

    Form& form_;
    ControlKind kind_;
    QString name_;
    int index_;
    Control* container_;
    QWidget* widget_ = nullptr;
    QAction* action_ = nullptr;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    QString caption_;
    QString toolTip_;
    QColor lineColour_ = Qt::black;
    QMenu* submenu_ = nullptr;     // menu items that hold other items
    bool timerEnabled_ = true;     // timers have no widget to hold it
    std::optional<Design> design_; // set at the form's first load
};

} // namespace forms
