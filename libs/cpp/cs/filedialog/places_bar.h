// The places bar left of the file dialog's list: one large button per place or page, with its
// text under its icon and its tooltip, at most one checked. It asks for the room its buttons
// take, each text whole, so that the dialog shows every place without scrolling; past the
// ten buttons a places bar has room for, it scrolls.
#pragma once

#include <QIcon>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <vector>

class QToolButton;
class QVBoxLayout;

class PlacesBar : public QScrollArea
{
  public:
    explicit PlacesBar(QWidget* parent = nullptr);

    // Item data: the place's special folder number, -1 for a page.
    QToolButton* AddButton(int command, const QIcon& icon, const QString& text, const QString& tooltip,
                           int itemData);
    QToolButton* Button(int command) const;
    int ItemData(int command) const;
    int Count() const { return int(buttons_.size()); }
    std::vector<int> Commands() const;
    // 0 unchecks every button.
    void Check(int command);
    int CheckedCommand() const;

    std::function<void(int command)> clicked;

    // Room for the buttons, up to the bar's ten, with their whole texts.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    static constexpr int kRoom = 10;

  private:
    struct Entry {
        int command;
        int itemData;
        QToolButton* button;
    };
    QWidget* inner_;
    QVBoxLayout* column_;
    std::vector<Entry> buttons_;
};
