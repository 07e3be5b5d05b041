#pragma once
// Makes a dialog resizable: a size grip in the bottom right corner and controls that follow
// the dialog's edges by anchor flags. The dialog derives from (or owns) the manager, supplies
// the layout table and calls OnInitDialog once its controls exist; size changes reach OnSize
// through an event filter, and the minimum size is applied as the widget's minimum size.
#include <QObject>
#include <QPointer>
#include <QSizeGrip>

class QWidget;

namespace uilib
{

enum AnchorFlags : unsigned {
    AnchorLeft = 1,
    AnchorRight = 2,
    AnchorTop = 4,
    AnchorBottom = 8,
};

struct LayoutRow {
    int controlId; // 0 ends the table
    unsigned anchors;
};

class SimpleDialogLayoutManager : public QObject
{
  public:
    explicit SimpleDialogLayoutManager(QWidget* dialog);
    ~SimpleDialogLayoutManager() override;

    // The dialog's table, ended by a row with id 0.
    virtual const LayoutRow* GetLayoutMap() const = 0;

    long OnInitDialog();
    long OnSize();
    // The minimum tracking size, as the min-max message would ask for it.
    QSize OnGetMinMaxInfo() const { return QSize(minWidth_, minHeight_); }

    void EnableSizeGrip(bool enabled) { gripEnabled_ = enabled; }
    QSizeGrip* SizeGrip() const { return grip_; }
    bool IsSetUp() const { return setUp_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* dialog_;
    QPointer<QSizeGrip> grip_;
    int minWidth_ = 0;
    int minHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool setUp_ = false;
    bool gripEnabled_ = true;
};

} // namespace uilib
