// A click on the row that is already current in a list or grid: the view announces no change
// of row, yet the user asks for the row again (its layers, its preview). Tells the row then,
// and only then: a click that makes another row current is the view's change of row.
#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

class ClicRigaCorrente : public QObject
{
  public:
    // Watches `view` (which must outlive this object, or own it as its parent).
    ClicRigaCorrente(QAbstractItemView& view, std::function<void(int row)> clic);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAbstractItemView& view_;
    QObject* viewport_ = nullptr;
    std::function<void(int)> clic_;
    int rigaAllaPressione_ = -1; // the current row when the button went down
};
