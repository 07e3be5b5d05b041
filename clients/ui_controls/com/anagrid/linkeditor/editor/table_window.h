#pragma once
// A table on the link editor's surface: a captioned, framed child window of the editor
// with the table's name in its caption and one row per field in a list below. It can be
// moved by its caption, sized by its frame and shrunk to its caption (double-click), shows
// whether it is the active table by the caption's colour, and tells the editor about
// clicks, keys and drags (TableWindowHost). The editor creates, places and destroys it.
//
// The list is made when the window first comes into the editor's view, or when anything
// asks for it: a list costs more to make than all the rest of the window, and a schema may
// hold thousands of tables, most of them out of view. Until then the window keeps its rows
// and answers from them as the list would (no row is selected, the first row is on top).
#include "table_window_host.h"

#include "linkeditor/link_editor_interfaces.h"

#include "com/ptr.h"

#include <QWidget>

#include <optional>
#include <vector>

class QListWidget;

namespace linkeditor
{

class TableWindow : public QWidget
{
  public:
    // `rect` in the editor's client coordinates. Reads the table's fields once.
    //
    // Every read of the table and its fields is a call out inside the caller's guard: the
    // client's answer may end this window, replace the model or let the editor go. A read
    // asks the host after each answer whether it may go on, and shows nothing of it when not.
    TableWindow(TableWindowHost& host, const LinkModelCallOut& model, IVLTable* table, QWidget* editor,
                const QRect& rect);
    ~TableWindow() override;

    IVLTable* Table() const { return table_.get(); }
    IVLCollection* Fields() const { return fields_.get(); }
    // The list of rows, made now if it was not made yet.
    QListWidget* List();
    // Makes the list when the window is shown, not shrunk, and within the editor's view.
    void MakeListIfSeen();

    // Re-reads the caption and the rows, keeping the first row in view and the selection.
    // What is shown (names, pictures, row order) is kept here: a paint calls nobody.
    void Refresh(const LinkModelCallOut& model);
    void SetActive(bool active);
    bool IsActive() const { return active_; }

    // Shrinking to the caption and back; the full size is kept while shrunk.
    void RememberFullSize();
    void SetFullSize(QSize size) { fullSize_ = size; }
    std::optional<QSize> FullSize() const { return fullSize_; }
    void Minimize();
    void Restore();
    bool IsShrunk() const { return shrunk_; }

    // The rectangle remembered when a move or resize began (content coordinates).
    QRect RememberedRect() const { return remembered_; }
    void SetRememberedRect(const QRect& rect) { remembered_ = rect; }

    int FieldCount(const LinkModelCallOut& model) const;
    // The field of a row, with one reference; null when there is none.
    CComPtr<IVLField> FieldAt(const LinkModelCallOut& model, int index) const;
    // The row of the field with the field's id; -1 when absent.
    int IndexOfField(const LinkModelCallOut& model, IVLField* field) const;
    int IndexOfFieldId(const LinkModelCallOut& model, BSTR id) const;
    // The rows selected, in row order.
    std::vector<int> SelectedRows() const;
    void SelectOnly(int row); // -1 clears the selection
    void SelectAll();
    void ClearSelection();

    // The height at which a link meets the table (row, or -1 / -2 for the ends of a
    // table link), in the editor's client coordinates.
    int AnchorY(int row) const;

    // The table's name as the caption shows it.
    QString Caption() const { return windowTitle(); }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A row as the list shows it; kept in the window while it has no list.
    struct Row {
        QString name;
        QIcon image; // null: none
    };

    int FrameWidth() const;
    QRect CaptionRect() const;
    QRect ListRect() const;
    QListWidget* MakeList();
    void FillList(const std::vector<Row>& rows);
    // The height of a row as the list would lay it out; there is at least one row.
    int RowHeight() const;
    void LayoutList();
    bool ListEvent(QEvent* event);
    void ActivateIfInactive();
    // Reads the rows in the order shown; false when the read may not go on.
    static bool ReadRows(const LinkModelCallOut& model, TableWindowHost& host, IVLCollection* fields,
                         bool sorted, std::vector<Row>& rows, std::vector<CComPtr<IVLField>>& displayed);
    static void SortedRewrite(const LinkModelCallOut& model, TableWindowHost& host, IVLCollection* fields,
                              const std::vector<CComPtr<IVLField>>& displayed);

    TableWindowHost& host_;
    CComPtr<IVLTable> table_;
    CComPtr<IVLCollection> fields_;
    QListWidget* list_ = nullptr;
    std::vector<Row> rows_;      // while there is no list
    mutable int rowHeight_ = -1; // of rows_, once measured
    // A window created while the editor sorts fields keeps its rows in name order.
    const bool sortedRows_;
    bool active_ = false;
    bool shrunk_ = false;
    std::optional<QSize> fullSize_;
    QRect remembered_;

    // A move or resize by the mouse: the edges it drags (none: a move), the cursor and the
    // geometry where it began.
    struct Tracking {
        bool left = false, top = false, right = false, bottom = false;
        QPoint startCursor;
        QRect startGeometry;
    };
    std::optional<Tracking> tracking_;
};

} // namespace linkeditor
