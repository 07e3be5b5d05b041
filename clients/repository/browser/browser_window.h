// The browser's window: a button to the containing folder, the folder's title and the list
// of its objects. It only shows rows and reports what the user does; the control decides.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class QTreeWidget;

namespace repository::browser
{

class BrowserWindow : public QWidget
{
  public:
    struct Actions {
        std::function<void(int row)> selected;      // the current row changed (-1: none)
        std::function<void(int row)> doubleClicked; // a row was double-clicked or Enter pressed
        std::function<void()> up;                   // the button to the containing folder
    };

    BrowserWindow(QWidget* parent, Actions actions);

    // Replaces the rows; each row holds one text per header, folders show a folder icon.
    void ShowRows(const QString& folderTitle, const QStringList& headers,
                  const std::vector<std::pair<bool, QStringList>>& rows, bool atRoot);
    void SetMultipleSelection(bool allowed);
    void SetUpButtonShown(bool shown);

    QTreeWidget* List() const { return list_; }

  private:
    Actions actions_;
    QToolButton* up_;
    QLabel* title_;
    QTreeWidget* list_;
    bool filling_ = false;
};

} // namespace repository::browser
