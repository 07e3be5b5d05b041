/*
 * Shows one table of the link editor as a framed, captioned child of the editor, with its fields
 * in a list below the caption. The list is built lazily: until MakeList runs, rows_ holds the rows
 * and AnchorY answers from them, using a row height that a shared RowMeasure cache finds. Every
 * read of the table, its fields or the renderer is a COM call that the window's code follows with
 * a check that the window still exists or with host.StillReading. Refresh reads the rows and, when
 * the host sorts, SortedRewrite puts the collection in the order shown. Mouse presses on the
 * caption or frame run a move or resize inside the host's
 * TableMoveStarting/TableMoving/TableMoveEnded bracket, and the list's events pass through
 * eventFilter to ListEvent and on to the host.
 */
#include "table_window.h"

#include "frame_metrics.h"
#include "linkeditor/diagram/link_path.h"

#include "com/bstr.h"
#include "com/client_query.h"
#include "uilib/gdi/device.h"
#include "uilib/gdi/device_state.h"
#include "uilib/message_window.h"
#include "uilib/window_messages.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <map>

namespace linkeditor
{

namespace
{

QString ToQString(BSTR text)
{
    // A null BSTR gives an empty string; the length comes from SysStringLen, so the text is not
    // cut at an embedded null.
    return text ? QString::fromUtf16(text, SysStringLen(text)) : QString();
}

QColor SystemColour(int index)
{
    return uilib::detail::ToQColor(uilib::GetSysColor(index));
}

// The list of fields; a field dragged to its top or bottom edge scrolls it a line at a time
// through WM_VSCROLL.
class FieldList : public QListWidget, public uilib::MessageWindow
{
  public:
    explicit FieldList(QWidget* parent) : QListWidget(parent) {}
    // Only SB_LINEUP and SB_LINEDOWN under WM_VSCROLL or WM_HSCROLL step the matching bar by one
    // line; every other message or code is ignored, and the answer is always 0.
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t) override
    {
        QScrollBar* bar = message == uilib::WM_VSCROLL   ? verticalScrollBar()
                          : message == uilib::WM_HSCROLL ? horizontalScrollBar()
                                                         : nullptr;
        const int code = uilib::LOWORD(wParam);
        if (bar && (code == uilib::SB_LINEUP || code == uilib::SB_LINEDOWN))
            bar->triggerAction(code == uilib::SB_LINEUP ? QAbstractSlider::SliderSingleStepSub
                                                        : QAbstractSlider::SliderSingleStepAdd);
        return 0;
    }
};

// Every list is set up alike, the one that measures rows included.
void SetUpList(QListWidget* list)
{
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setFrameShape(QFrame::NoFrame);
    // The icon box is kSmallIconWidth on both sides, the same size RowMeasure passes to
    // actualSize.
    list->setIconSize(QSize(kSmallIconWidth, kSmallIconWidth));
    list->setUniformItemSizes(true);
}

bool HasLineBreak(const QString& text)
{
    // Any of these four characters lets the row's text change its height, so RowMeasure neither
    // looks up nor stores such a row.
    for (QChar c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// The height a list gives its rows. A list with uniform rows takes its last row's height
// for all; that height depends on the font, the size of the last row's picture and, with a
// line break, its text. A list made for the purpose, with that row alone, is asked; heights
// are kept per style, font and picture size. (A list keeps the height it found through later
// rows, hence a new one.)
class RowMeasure
{
  public:
    // The cache is emptied when the style or font differs, and also when the font is equal but
    // resolves a different set of attributes. It is keyed by the icon's actual size; a null icon
    // keys as QSize()'s width and height. Rows with 16x16 icons in any number of tables share one
    // measurement.
    int Height(QStyle* style, const QFont& font, const QString& name, const QIcon& icon)
    {
        const bool keyed = !HasLineBreak(name);
        if (style != style_ || font != font_ || font.resolveMask() != font_.resolveMask()) {
            style_ = style;
            font_ = font;
            heights_.clear();
        }
        const QSize iconSize =
            icon.isNull() ? QSize() : icon.actualSize(QSize(kSmallIconWidth, kSmallIconWidth));
        const std::pair<int, int> key(iconSize.width(), iconSize.height());
        if (keyed)
            if (const auto found = heights_.find(key); found != heights_.end())
                return found->second;
        // A fresh local list is laid out and then thrown away on return; its style is set only
        // when it differs from the one the list already has.
        QListWidget list;
        if (style && style != list.style())
            list.setStyle(style);
        SetUpList(&list);
        list.setFont(font);
        auto* item = new QListWidgetItem(name, &list);
        if (!icon.isNull())
            item->setIcon(icon);
        // Lays out at once, so visualItemRect gives the real row height although the list is never
        // shown.
        list.doItemsLayout();
        const int height = list.visualItemRect(item).height();
        if (keyed)
            heights_[key] = height;
        return height;
    }

  private:
    // A QPointer reads as null once its style is deleted, so the next call with a live style sees
    // a difference and empties the cache.
    QPointer<QStyle> style_;
    QFont font_;
    std::map<std::pair<int, int>, int> heights_;
};

RowMeasure& Measure()
{
    // One cache for every table window, built on the first call.
    static RowMeasure measure;
    return measure;
}

} // namespace

// The model guard is unused here. sortedRows_ takes the host's sort setting at this moment and
// keeps it. No rows are read; rows_ stays empty until Refresh fills it.
TableWindow::TableWindow(TableWindowHost& host, const LinkModelCallOut&, IVLTable* table, QWidget* editor,
                         const QRect& rect)
    : QWidget(editor), host_(host), table_(table), sortedRows_(host.SortFields())
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(rect);
    setFont(host_.EditorFont());
    // Not yet known to the editor: nothing but the creator holds this window while it reads.
    const CComPtr<IVLTable> held = table_;
    // When the read fails, fields_ stays null; FieldCount then answers 0, FieldAt null, the index
    // reads -1, and Refresh stops after the caption.
    if (held)
        held->get_TableFields(&fields_);
    // Raises showEvent, which builds the list at once when the editor is visible and this window
    // lies within its view.
    show();
}

TableWindow::~TableWindow() = default;

int TableWindow::FrameWidth() const
{
    // The frame is thinner while the window is shrunk.
    return shrunk_ ? kDialogFrame : kThickFrame;
}

QRect TableWindow::CaptionRect() const
{
    const int frame = FrameWidth();
    return QRect(frame, frame, width() - 2 * frame, kCaptionHeight);
}

QRect TableWindow::ListRect() const
{
    const int frame = FrameWidth();
    // The list sits below the caption inside the frame. Its height can reach zero or less on a
    // short or shrunk window, which LayoutList and MakeListIfSeen test.
    return QRect(frame, frame + kCaptionHeight, width() - 2 * frame, height() - 2 * frame - kCaptionHeight);
}

void TableWindow::LayoutList()
{
    const QRect client = ListRect();
    if (list_) {
        list_->setGeometry(client);
        // A list exists but stays hidden while shrunk or while there is no room for it.
        list_->setVisible(!shrunk_ && client.height() > 0);
    }
    // A resize may have brought the list area into the editor's view.
    MakeListIfSeen();
}

void TableWindow::MakeListIfSeen()
{
    // At most one list is ever made; none is made while the window is shrunk, hidden or without a
    // parent.
    if (list_ || shrunk_ || !isVisible() || !parentWidget())
        return;
    const QRect client = ListRect();
    // ListRect is in this window's coordinates; moving it by pos() puts it in the editor's, which
    // is where its view rectangle lies.
    if (client.height() > 0 && client.translated(pos()).intersects(parentWidget()->rect()))
        MakeList();
}

QListWidget* TableWindow::List()
{
    // Builds the list even when out of view or shrunk; every caller gets a list.
    return list_ ? list_ : MakeList();
}

QListWidget* TableWindow::MakeList()
{
    list_ = new FieldList(this);
    SetUpList(list_);
    // Keys reach the list and mouse events its viewport; both filters lead to ListEvent.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    // Scrolling moves rows, and the links meeting them, so the surface is redrawn.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { host_.RedrawSurface(); });
    // The kept rows move into the list and are released. From here rows_ stays empty, and
    // SelectedRows and AnchorY ask the list instead.
    FillList(rows_);
    rows_.clear();
    rows_.shrink_to_fit();
    // Laid out now rather than by a timer of its own: with thousands of lists waiting on
    // such timers, each one started or stopped searches all the others.
    list_->doItemsLayout();
    // The host hears of the list once it is filled and laid out. LayoutList then sets its geometry
    // and visibility, and its MakeListIfSeen returns because list_ is set.
    host_.ListMade(*this);
    LayoutList();
    return list_;
}

void TableWindow::FillList(const std::vector<Row>& rows)
{
    // All rows go in at once: the list lays itself out again after each insertion.
    QStringList names;
    names.reserve(qsizetype(rows.size()));
    for (const Row& row : rows)
        names.push_back(row.name);
    // Row i of the list is rows[i]; icons are set afterwards by that index, and rows with a null
    // image get none.
    list_->addItems(names);
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].image.isNull())
            list_->item(int(i))->setIcon(rows[i].image);
}

int TableWindow::RowHeight() const
{
    // Measured once and kept until changeEvent or Refresh resets it to -1. It uses the last row
    // because uniform rows all take the last row's height. AnchorY calls it only for an index
    // within rows_, so back() has a row.
    if (rowHeight_ < 0) {
        const Row& last = rows_.back();
        rowHeight_ = Measure().Height(style(), font(), last.name, last.image);
    }
    return rowHeight_;
}

void TableWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // RowMeasure empties its own cache on the next call, when it sees the new font or style.
        rowHeight_ = -1;
        // The rows take new heights: the links that meet them are drawn anew.
        host_.RedrawSurface();
    }
    QWidget::changeEvent(event);
}

// --- Rows ---------------------------------------------------------------------------------

// The reads below call out and touch nothing of the window after the answer: the client may
// have ended it meanwhile.

int TableWindow::FieldCount(const LinkModelCallOut&) const
{
    LONG count = 0;
    const CComPtr<IVLCollection> fields = fields_;
    // A failed call or a negative count both read as no fields.
    if (!fields || FAILED(fields->get_Count(&count)) || count < 0)
        return 0;
    return count;
}

CComPtr<IVLField> TableWindow::FieldAt(const LinkModelCallOut&, int index) const
{
    CComPtr<IVLField> field;
    CComPtr<IUnknown> item;
    const CComPtr<IVLCollection> fields = fields_;
    // Null when there is no collection, the call fails, the item is null, or QueryClient finds no
    // IVLField on it.
    if (fields && SUCCEEDED(fields->get_Item(index, &item)) && item)
        com::QueryClient(item, field);
    return field;
}

int TableWindow::IndexOfFieldId(const LinkModelCallOut&, BSTR id) const
{
    LONG index = -1;
    const CComPtr<IVLCollection> fields = fields_;
    // -1 on failure; otherwise whatever index the collection answers.
    if (!fields || FAILED(fields->FindIndexOfById(id, &index)))
        return -1;
    return index;
}

int TableWindow::IndexOfField(const LinkModelCallOut& model, IVLField* field) const
{
    CComBSTR id;
    const QPointer<const TableWindow> self = this;
    const CComPtr<IVLField> held = field;
    // self is checked before host_ is touched, because get_FieldId's answer may have ended this
    // window and host_ is one of its members.
    if (!held || FAILED(held->get_FieldId(&id)) || !self || !host_.StillReading(model))
        return -1;
    return IndexOfFieldId(model, id);
}

std::vector<int> TableWindow::SelectedRows() const
{
    std::vector<int> rows;
    // Without a list no row is selected.
    if (!list_)
        return rows;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected())
            rows.push_back(row);
    return rows;
}

void TableWindow::SelectOnly(int row)
{
    // Clearing needs no list, so none is built for it; any other row builds one through List().
    if (!list_ && row < 0)
        return;
    List()->clearSelection();
    // A row out of range leaves the selection cleared.
    if (row < 0 || row >= list_->count())
        return;
    // ClearAndSelect makes this the only selected row and the current one.
    list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void TableWindow::SelectAll()
{
    List();
    // The row at the top of the view is taken before selecting, because making row 0 current may
    // scroll the list to it; scrolling back keeps the view where it was.
    const int top = list_->indexAt(QPoint(1, 1)).row();
    list_->selectAll();
    if (list_->count() > 0)
        list_->setCurrentRow(0, QItemSelectionModel::Select);
    if (top >= 0)
        list_->scrollToItem(list_->item(top), QAbstractItemView::PositionAtTop);
}

void TableWindow::ClearSelection()
{
    if (list_)
        list_->clearSelection();
}

void TableWindow::Refresh(const LinkModelCallOut& model)
{
    // What the window needs after the client's answers is held apart from it.
    const QPointer<TableWindow> self = this;
    // The host, table, fields and sort flag go into locals before any call, so ReadRows and
    // SortedRewrite never read the window's members.
    TableWindowHost& host = host_;
    const CComPtr<IVLTable> table = table_;
    const CComPtr<IVLCollection> fields = fields_;
    const bool sorted = sortedRows_;
    CComBSTR name;
    if (table)
        table->get_TableName(&name);
    if (!self || !host.StillReading(model))
        return;
    // The caption is set even when there is no collection of fields.
    setWindowTitle(ToQString(name));
    update();
    if (!fields)
        return;

    std::vector<Row> rows;
    std::vector<CComPtr<IVLField>> displayed;
    // Stops when the host says the read may not go on or when the window ended during the reads.
    if (!ReadRows(model, host, fields.get(), sorted, rows, displayed) || !self)
        return;

    // The top row and the selection are taken before the list is cleared.
    const int top = list_ ? list_->indexAt(QPoint(1, 1)).row() : -1;
    const std::vector<int> selected = SelectedRows();
    if (!list_) {
        rows_ = std::move(rows);
        // The new last row may be measured differently, so the kept height is dropped.
        rowHeight_ = -1;
    } else {
        list_->clear();
        FillList(rows);
        if (top >= 0 && top < list_->count())
            list_->scrollToItem(list_->item(top), QAbstractItemView::PositionAtTop);
        // The selection is restored by index, so after a reorder the same positions are selected,
        // not the same fields; indices past the new end are dropped.
        for (int row : selected)
            if (row < list_->count()) {
                list_->item(row)->setSelected(true);
                list_->setCurrentRow(row, QItemSelectionModel::Select);
            }
    }

    // The rewrite follows the host's setting now. The displayed order it compares against is name
    // order only when sortedRows_ was set at creation.
    if (host.SortFields())
        SortedRewrite(model, host, fields.get(), displayed);
}

bool TableWindow::ReadRows(const LinkModelCallOut& model, TableWindowHost& host, IVLCollection* fields,
                           bool sorted, std::vector<Row>& rows, std::vector<CComPtr<IVLField>>& displayed)
{
    const CComPtr<IVLImageListRenderer> renderer = host.Renderer();
    // One FieldImage call per distinct index: fifty fields using images 0 and 3 make two calls.
    std::map<LONG, QIcon> images; // by index, each made once
    LONG count = 0;
    // The count's result is not checked; a failure leaves count at 0 and reads no rows.
    fields->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        if (!host.StillReading(model))
            return false;
        CComPtr<IVLField> field;
        CComPtr<IUnknown> item;
        if (FAILED(fields->get_Item(i, &item)) || !item || FAILED(com::QueryClient(item, field)) ||
            !host.StillReading(model))
            continue;
        Row row;
        CComBSTR fieldName;
        // A failed name read leaves the name empty.
        field->get_FieldName(&fieldName);
        row.name = ToQString(fieldName);
        LONG image = -1;
        if (renderer && host.StillReading(model) &&
            SUCCEEDED(renderer->GetImageFromField(field.get(), &image)) && image >= 0 &&
            host.StillReading(model)) {
            auto known = images.find(image);
            if (known == images.end())
                known = images.emplace(image, host.FieldImage(model, image)).first;
            row.image = known->second;
        }
        rows.push_back(std::move(row));
        displayed.push_back(std::move(field));
    }
    if (!host.StillReading(model))
        return false;
    if (sorted) {
        std::vector<size_t> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // The indices are sorted rather than the rows, ignoring case; a stable sort keeps equal
        // names in collection order. For example, "id", "Name", "ID" become "id", "ID", "Name".
        std::stable_sort(order.begin(), order.end(), [&rows](size_t a, size_t b) {
            return rows[a].name.compare(rows[b].name, Qt::CaseInsensitive) < 0;
        });
        std::vector<Row> sortedRows;
        std::vector<CComPtr<IVLField>> sortedFields;
        // Both vectors take the same permutation, so rows[i] still belongs to displayed[i].
        for (size_t i : order) {
            sortedRows.push_back(std::move(rows[i]));
            sortedFields.push_back(std::move(displayed[i]));
        }
        rows = std::move(sortedRows);
        displayed = std::move(sortedFields);
    }
    return true;
}

// The model's collection follows the order the rows show, so that a row's index is its
// field's index. The collection is rewritten only when its order differs, and put back as
// it was when an Add fails. Once begun, the rewrite runs to its end whatever the client does
// in its answers: a collection left half written would lose fields of the client's.
void TableWindow::SortedRewrite(const LinkModelCallOut& model, TableWindowHost& host, IVLCollection* fields,
                                const std::vector<CComPtr<IVLField>>& displayed)
{
    std::vector<CComPtr<IUnknown>> original;
    LONG count = 0;
    fields->get_Count(&count);
    // StillReading is checked only while the original order is copied; after RemoveAll nothing
    // stops the rewrite.
    for (LONG i = 0; i < count; ++i) {
        if (!host.StillReading(model))
            return;
        CComPtr<IUnknown> item;
        fields->get_Item(i, &item);
        original.push_back(item);
    }
    // Compared by object identity. Any difference in length, such as an item that ReadRows
    // skipped, or in order, leads to a rewrite.
    bool same = original.size() == displayed.size();
    for (size_t i = 0; same && i < original.size(); ++i)
        same = com::SameObject(original[i].get(), displayed[i].get());
    if (same || !host.StillReading(model))
        return;
    fields->RemoveAll();
    for (const CComPtr<IVLField>& field : displayed) {
        // At the first failed Add the collection is emptied and the originals are added back in
        // their order; those Adds are not checked.
        if (FAILED(fields->Add(field.get()))) {
            fields->RemoveAll();
            for (const CComPtr<IUnknown>& item : original)
                fields->Add(item.get());
            return;
        }
    }
}

// --- State --------------------------------------------------------------------------------

void TableWindow::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // A table that stops being active loses its selection; update repaints the caption's colours.
    if (!active)
        ClearSelection();
    update();
}

void TableWindow::RememberFullSize()
{
    // Only the first size is kept, so a second Minimize does not overwrite it; Restore clears it.
    if (!fullSize_)
        fullSize_ = size();
}

void TableWindow::Minimize()
{
    shrunk_ = true;
    // The height is the caption plus two dialog frames, since FrameWidth now answers kDialogFrame;
    // LayoutList hides the list.
    resize(kShrunkWidth, kCaptionHeight + 2 * kDialogFrame);
    LayoutList();
    update();
}

void TableWindow::Restore()
{
    // Without a remembered size the window stays shrunk.
    if (!fullSize_)
        return;
    shrunk_ = false;
    const QSize size = *fullSize_;
    fullSize_.reset();
    resize(size);
    LayoutList();
    update();
}

int TableWindow::AnchorY(int row) const
{
    if (!list_) {
        // What the list would answer: it lies on the client area, is never scrolled yet,
        // and its rows are all as high as the last.
        const QRect client = ListRect().translated(pos());
        // Without a list a hidden, shrunk or flat window gives bottom equal to top.
        const bool shown = isVisible() && !shrunk_ && client.height() > 0;
        const int top = client.top();
        const int bottom = top + (shown ? client.height() : 0);
        int middle = bottom;
        if (row >= 0 && row < int(rows_.size())) {
            const int height = RowHeight();
            // With rows of height 16, row 2 spans 32 to 47 and its centre is (32+47)/2 = 39, so
            // middle is top+39. Rows out of range, -1 and -2 included, keep middle at bottom.
            middle = top + QRect(0, row * height, 1, height).center().y();
        }
        // The top row is 0 because a list not yet made has never been scrolled.
        return linkdiagram::AnchorY(row, top, bottom, kDialogFrame + kCaptionHeight, 0, middle);
    }
    const QPoint listTop = list_->mapTo(parentWidget(), QPoint(0, 0));
    const int top = listTop.y();
    // The list's bottom counts only while the list is visible.
    const int bottom = top + (list_->isVisible() ? list_->height() : 0);
    int topRow = list_->indexAt(QPoint(1, 1)).row();
    if (topRow < 0)
        topRow = 0;
    int middle = bottom;
    if (row >= 0 && row < list_->count()) {
        const QRect bounds = list_->visualItemRect(list_->item(row));
        // visualItemRect is in viewport coordinates, so the centre is mapped from the viewport.
        // For a row scrolled out of view it falls outside the list.
        middle = list_->viewport()->mapTo(parentWidget(), bounds.center()).y();
    }
    return linkdiagram::AnchorY(row, top, bottom, kDialogFrame + kCaptionHeight, topRow, middle);
}

// --- Painting and the mouse on the frame ---------------------------------------------------

bool TableWindow::event(QEvent* event)
{
    // The editor drops a table while a client's answer runs (a model replaced, the table
    // hidden); a loop the client runs there may deliver the deletion while the command that
    // called out still uses the table: it waits until that command is over.
    return uilib::CallOut::HoldDeletion(*this, *event) || QWidget::event(event);
}

void TableWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect whole = rect();
    painter.fillRect(whole, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Dark));
    // A raised edge: a dark rectangle outside, a light line along the inner top and left.
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(1, 1, whole.width() - 2, 1);
    painter.drawLine(1, 1, 1, whole.height() - 2);

    const QRect caption = CaptionRect();
    painter.fillRect(caption,
                     SystemColour(active_ ? uilib::COLOR_ACTIVECAPTION : uilib::COLOR_INACTIVECAPTION));
    painter.setFont(host_.EditorFont());
    painter.setPen(SystemColour(active_ ? uilib::COLOR_CAPTIONTEXT : uilib::COLOR_INACTIVECAPTIONTEXT));
    // Elided to the caption's width less 4 pixels.
    const QString text = painter.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, caption.width() - 4);
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void TableWindow::resizeEvent(QResizeEvent*)
{
    // The relayout may build the list; the links follow the new edges.
    LayoutList();
    host_.RedrawSurface();
}

void TableWindow::moveEvent(QMoveEvent*)
{
    // A move may bring the window into the editor's view.
    MakeListIfSeen();
    host_.RedrawSurface();
}

void TableWindow::showEvent(QShowEvent*)
{
    MakeListIfSeen();
}

void TableWindow::focusInEvent(QFocusEvent*)
{
    // While shrunk no list is built and the window keeps the focus itself.
    if (!shrunk_)
        List();
    if (list_ && list_->isVisible())
        list_->setFocus(Qt::OtherFocusReason);
}

void TableWindow::ActivateIfInactive()
{
    if (!active_)
        host_.ActivateTable(this);
}

void TableWindow::mousePressEvent(QMouseEvent* event)
{
    // Any button activates the table; only the left one starts a move or resize.
    ActivateIfInactive();
    if (event->button() != Qt::LeftButton)
        return;
    Tracking tracking;
    const QPoint at = event->position().toPoint();
    // On the caption, or while shrunk, no edge is set and the press moves the window. In the frame
    // band the edges under the cursor are set, two at a corner.
    if (!CaptionRect().contains(at) && !shrunk_) {
        const int frame = FrameWidth();
        tracking.left = at.x() < frame;
        tracking.right = at.x() >= width() - frame;
        tracking.top = at.y() < frame;
        tracking.bottom = at.y() >= height() - frame;
    }
    tracking.startCursor = event->globalPosition().toPoint();
    tracking.startGeometry = geometry();
    tracking_ = tracking;
    host_.TableMoveStarting(*this);
}

void TableWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!tracking_)
        return;
    // The button was let go where this window did not hear it (over a client's box): the
    // move or resize ended there.
    if (!(event->buttons() & Qt::LeftButton)) {
        tracking_.reset();
        host_.TableMoveEnded(*this);
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - tracking_->startCursor;
    // Each step starts from the geometry at the press and the whole delta since then, so steps do
    // not add up rounding.
    QRect proposed = tracking_->startGeometry;
    const bool sizing = tracking_->left || tracking_->right || tracking_->top || tracking_->bottom;
    if (!sizing) {
        proposed.translate(delta);
    } else {
        // A dragged edge stops at half the shrunk width, or at the caption's height, from the
        // opposite edge. Dragging the left edge 500 pixels right on a 200-wide window leaves it at
        // right minus smallest.
        const int smallest = kShrunkWidth / 2;
        if (tracking_->left)
            proposed.setLeft(std::min(proposed.left() + delta.x(), proposed.right() - smallest));
        if (tracking_->right)
            proposed.setRight(std::max(proposed.right() + delta.x(), proposed.left() + smallest));
        if (tracking_->top)
            proposed.setTop(std::min(proposed.top() + delta.y(), proposed.bottom() - kCaptionHeight));
        if (tracking_->bottom)
            proposed.setBottom(std::max(proposed.bottom() + delta.y(), proposed.top() + kCaptionHeight));
    }
    const QPoint cursor = parentWidget()->mapFromGlobal(event->globalPosition().toPoint());
    const QPoint shift = host_.TableMoving(*this, cursor, proposed);
    // The host may scroll the content; the start is shifted with it, so the next delta is measured
    // against where the window now lies.
    tracking_->startGeometry.translate(shift);
    proposed.translate(shift);
    setGeometry(proposed);
}

void TableWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases of other buttons leave the tracking in place.
    if (!tracking_ || event->button() != Qt::LeftButton)
        return;
    tracking_.reset();
    host_.TableMoveEnded(*this);
}

void TableWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (CaptionRect().contains(event->position().toPoint())) {
        // Toggling the shrink sits inside the move bracket, so the host treats it like a resize.
        host_.TableMoveStarting(*this);
        if (shrunk_) {
            Restore();
        } else {
            RememberFullSize();
            Minimize();
        }
        host_.TableMoveEnded(*this);
    }
    // Raised for any double-click on the caption or frame, whether or not it toggled the shrink.
    host_.RaiseDoubleClick(LinkEditorContextOnTable);
}

void TableWindow::contextMenuEvent(QContextMenuEvent* event)
{
    ActivateIfInactive();
    host_.RaiseContextMenu(event->globalPos(), LinkEditorContextOnTable);
}

// --- The list's own events ------------------------------------------------------------------

bool TableWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the event from the list.
    if (list_ && (watched == list_ || watched == list_->viewport()))
        return ListEvent(event);
    return QWidget::eventFilter(watched, event);
}

bool TableWindow::ListEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete) {
            // Backtab goes on as Tab with shift set, so Shift+Tab reads as (Tab, true);
            // Shift+Delete gives (Delete, true). None of these keys reach the list.
            host_.TableKey(key->key() == Qt::Key_Backtab ? Qt::Key_Tab : key->key(),
                           key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
        // After activating the table, the list still handles the press itself.
        ActivateIfInactive();
        return false;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A double-click never reaches the list; it is raised only over a row.
        if (list_->itemAt(mouse->position().toPoint()))
            host_.RaiseDoubleClick(LinkEditorContextOnFields);
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Moves without the left button pass through to the list.
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        // No distance is required: a drag starts at the first move with the button down.
        if (!SelectedRows().empty())
            host_.StartFieldDrag(*this);
        // The move is kept from the list either way, so dragging never extends the selection.
        return true;
    }
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // On fields when any row is selected, otherwise on the table.
        host_.RaiseContextMenu(menu->globalPos(),
                               SelectedRows().empty() ? LinkEditorContextOnTable : LinkEditorContextOnFields);
        return true;
    }
    default:
        return false;
    }
}

} // namespace linkeditor
