#pragma once
// Locate Table: a small modal dialog listing the editor's tables by name (sorted); choosing
// one scrolls the editor to it, makes it the active table and selects all its fields, and
// the dialog stays open until Done (or Escape). It can be made larger, never smaller than
// it opened.
#include "uilib/dialog_layout.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class QListWidget;

namespace linkeditor
{

class CLinkEditor;
class TableWindow;

inline constexpr int IDD_LOCATE_TABLE = 500;
inline constexpr int IDC_TABLE_LIST = 500;
inline constexpr int IDC_DONE = 2;

class LocateTableDialog : public QDialog
{
  public:
    LocateTableDialog(CLinkEditor& editor, QWidget* owner);

    QListWidget* List() const { return list_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void OnSelectionChanged();
    void CentreOnOwner();

    // The list stretches with the dialog; Done keeps its distance to the lower right.
    class Layout : public uilib::SimpleDialogLayoutManager
    {
      public:
        using SimpleDialogLayoutManager::SimpleDialogLayoutManager;
        const uilib::LayoutRow* GetLayoutMap() const override;
    };

    CLinkEditor& editor_;
    QListWidget* list_;
    // The windows the list names, by the entries' data.
    std::vector<QPointer<TableWindow>> named_;
    std::unique_ptr<Layout> layout_;
    bool laidOut_ = false;
};

} // namespace linkeditor
