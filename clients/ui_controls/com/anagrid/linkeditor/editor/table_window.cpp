#include "table_window.h"

#include "frame_metrics.h"
#include "link_path.h"

#include "com/bstr.h"
#include "uilib/gdi/device.h"
#include "uilib/gdi/device_state.h"
#include "uilib/message_window.h"
#include "uilib/window_messages.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace linkeditor {

namespace {

QString ToQString(BSTR text) { return text ? QString::fromUtf16(text, SysStringLen(text)) : QString(); }

QColor SystemColour(int index) { return uilib::detail::ToQColor(uilib::GetSysColor(index)); }

// The list of fields; a field dragged to its top or bottom edge scrolls it a line at a time
// through WM_VSCROLL.
class FieldList : public QListWidget, public uilib::MessageWindow
{
public:
    explicit FieldList(QWidget* parent) : QListWidget(parent) {}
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

} // namespace

TableWindow::TableWindow(TableWindowHost& host, IVLTable* table, QWidget* editor, const QRect& rect)
    : QWidget(editor), host_(host), table_(table)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(rect);
    // The font is set before the list exists: set afterwards, it is handed down to the list,
    // its viewport and its scroll bars one by one.
    setFont(host_.EditorFont());
    list_ = new FieldList(this);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setIconSize(QSize(kSmallIconWidth, kSmallIconWidth));
    list_->setUniformItemSizes(true);
    // A list created while the editor sorts fields keeps its rows in name order.
    list_->setProperty("sortedRows", host_.SortFields());
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { host_.RedrawSurface(); });
    if (table_)
        table_->get_TableFields(&fields_);
    LayoutList();
    show();
}

TableWindow::~TableWindow() = default;

int TableWindow::FrameWidth() const { return shrunk_ ? kDialogFrame : kThickFrame; }

QRect TableWindow::CaptionRect() const
{
    const int frame = FrameWidth();
    return QRect(frame, frame, width() - 2 * frame, kCaptionHeight);
}

void TableWindow::LayoutList()
{
    const int frame = FrameWidth();
    const QRect client(frame, frame + kCaptionHeight, width() - 2 * frame, height() - 2 * frame - kCaptionHeight);
    list_->setGeometry(client);
    list_->setVisible(!shrunk_ && client.height() > 0);
}

// --- Rows ---------------------------------------------------------------------------------

int TableWindow::FieldCount() const
{
    LONG count = 0;
    if (!fields_ || FAILED(fields_->get_Count(&count)))
        return 0;
    return count;
}

CComPtr<IVLField> TableWindow::FieldAt(int index) const
{
    CComPtr<IVLField> field;
    CComPtr<IUnknown> item;
    if (fields_ && SUCCEEDED(fields_->get_Item(index, &item)) && item)
        item->QueryInterface(IVLField::iid, reinterpret_cast<void**>(field.out()));
    return field;
}

int TableWindow::IndexOfFieldId(BSTR id) const
{
    LONG index = -1;
    if (!fields_ || FAILED(fields_->FindIndexOfById(id, &index)))
        return -1;
    return index;
}

int TableWindow::IndexOfField(IVLField* field) const
{
    CComBSTR id;
    if (!field || FAILED(field->get_FieldId(&id)))
        return -1;
    return IndexOfFieldId(id);
}

std::vector<int> TableWindow::SelectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected())
            rows.push_back(row);
    return rows;
}

void TableWindow::SelectOnly(int row)
{
    list_->clearSelection();
    if (row < 0 || row >= list_->count())
        return;
    list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void TableWindow::SelectAll()
{
    const int top = list_->indexAt(QPoint(1, 1)).row();
    list_->selectAll();
    if (list_->count() > 0)
        list_->setCurrentRow(0, QItemSelectionModel::Select);
    if (top >= 0)
        list_->scrollToItem(list_->item(top), QAbstractItemView::PositionAtTop);
}

void TableWindow::ClearSelection() { list_->clearSelection(); }

void TableWindow::Refresh()
{
    CComBSTR name;
    if (table_)
        table_->get_TableName(&name);
    setWindowTitle(ToQString(name));
    update();
    if (!fields_)
        return;

    const int top = list_->indexAt(QPoint(1, 1)).row();
    const std::vector<int> selected = SelectedRows();
    list_->clear();

    struct Row {
        CComPtr<IVLField> field;
        QString name;
        LONG image = -1;
    };
    std::vector<Row> rows;
    IVLImageListRenderer* renderer = host_.Renderer();
    LONG count = 0;
    fields_->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        Row row;
        CComPtr<IUnknown> item;
        if (FAILED(fields_->get_Item(i, &item)) || !item ||
            FAILED(item->QueryInterface(IVLField::iid, reinterpret_cast<void**>(row.field.out()))))
            continue;
        CComBSTR fieldName;
        row.field->get_FieldName(&fieldName);
        row.name = ToQString(fieldName);
        LONG image = -1;
        if (renderer && SUCCEEDED(renderer->GetImageFromField(row.field.get(), &image)) && image >= 0)
            row.image = image;
        rows.push_back(std::move(row));
    }
    if (list_->property("sortedRows").toBool())
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
    // All rows go in at once: the list lays itself out again after each insertion.
    QStringList names;
    names.reserve(qsizetype(rows.size()));
    for (const Row& row : rows)
        names.push_back(row.name);
    list_->addItems(names);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].image >= 0)
            list_->item(int(i))->setIcon(host_.FieldImage(rows[i].image));

    if (top >= 0 && top < list_->count())
        list_->scrollToItem(list_->item(top), QAbstractItemView::PositionAtTop);
    for (int row : selected)
        if (row < list_->count()) {
            list_->item(row)->setSelected(true);
            list_->setCurrentRow(row, QItemSelectionModel::Select);
        }

    if (host_.SortFields()) {
        std::vector<CComPtr<IVLField>> displayed;
        for (Row& row : rows)
            displayed.push_back(row.field);
        SortedRewrite(displayed);
    }
}

// The model's collection follows the order the rows show, so that a row's index is its
// field's index. The collection is rewritten only when its order differs, and put back as
// it was when an Add fails.
void TableWindow::SortedRewrite(const std::vector<CComPtr<IVLField>>& displayed)
{
    std::vector<CComPtr<IUnknown>> original;
    LONG count = 0;
    fields_->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        fields_->get_Item(i, &item);
        original.push_back(item);
    }
    bool same = original.size() == displayed.size();
    for (size_t i = 0; same && i < original.size(); ++i)
        same = com::SameObject(original[i].get(), displayed[i].get());
    if (same)
        return;
    fields_->RemoveAll();
    for (const CComPtr<IVLField>& field : displayed) {
        if (FAILED(fields_->Add(field.get()))) {
            fields_->RemoveAll();
            for (const CComPtr<IUnknown>& item : original)
                fields_->Add(item.get());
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
    if (!active)
        ClearSelection();
    update();
}

void TableWindow::RememberFullSize()
{
    if (!fullSize_)
        fullSize_ = size();
}

void TableWindow::Minimize()
{
    shrunk_ = true;
    resize(kShrunkWidth, kCaptionHeight + 2 * kDialogFrame);
    LayoutList();
    update();
}

void TableWindow::Restore()
{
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
    const QPoint listTop = list_->mapTo(parentWidget(), QPoint(0, 0));
    const int top = listTop.y();
    const int bottom = top + (list_->isVisible() ? list_->height() : 0);
    int topRow = list_->indexAt(QPoint(1, 1)).row();
    if (topRow < 0)
        topRow = 0;
    int middle = bottom;
    if (row >= 0 && row < list_->count()) {
        const QRect bounds = list_->visualItemRect(list_->item(row));
        middle = list_->viewport()->mapTo(parentWidget(), bounds.center()).y();
    }
    return linkdiagram::AnchorY(row, top, bottom, kDialogFrame + kCaptionHeight, topRow, middle);
}

// --- Painting and the mouse on the frame ---------------------------------------------------

void TableWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect whole = rect();
    painter.fillRect(whole, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(1, 1, whole.width() - 2, 1);
    painter.drawLine(1, 1, 1, whole.height() - 2);

    const QRect caption = CaptionRect();
    painter.fillRect(caption, SystemColour(active_ ? uilib::COLOR_ACTIVECAPTION : uilib::COLOR_INACTIVECAPTION));
    painter.setFont(host_.EditorFont());
    painter.setPen(SystemColour(active_ ? uilib::COLOR_CAPTIONTEXT : uilib::COLOR_INACTIVECAPTIONTEXT));
    const QString text = painter.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, caption.width() - 4);
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void TableWindow::resizeEvent(QResizeEvent*)
{
    LayoutList();
    host_.RedrawSurface();
}

void TableWindow::moveEvent(QMoveEvent*) { host_.RedrawSurface(); }

void TableWindow::focusInEvent(QFocusEvent*)
{
    if (list_->isVisible())
        list_->setFocus(Qt::OtherFocusReason);
}

void TableWindow::ActivateIfInactive()
{
    if (!active_)
        host_.ActivateTable(this);
}

void TableWindow::mousePressEvent(QMouseEvent* event)
{
    ActivateIfInactive();
    if (event->button() != Qt::LeftButton)
        return;
    Tracking tracking;
    const QPoint at = event->position().toPoint();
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
    const QPoint delta = event->globalPosition().toPoint() - tracking_->startCursor;
    QRect proposed = tracking_->startGeometry;
    const bool sizing = tracking_->left || tracking_->right || tracking_->top || tracking_->bottom;
    if (!sizing) {
        proposed.translate(delta);
    } else {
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
    tracking_->startGeometry.translate(shift);
    proposed.translate(shift);
    setGeometry(proposed);
}

void TableWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!tracking_ || event->button() != Qt::LeftButton)
        return;
    tracking_.reset();
    host_.TableMoveEnded(*this);
}

void TableWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (CaptionRect().contains(event->position().toPoint())) {
        host_.TableMoveStarting(*this);
        if (shrunk_) {
            Restore();
        } else {
            RememberFullSize();
            Minimize();
        }
        host_.TableMoveEnded(*this);
    }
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
    if (watched == list_ || watched == list_->viewport())
        return ListEvent(event);
    return QWidget::eventFilter(watched, event);
}

bool TableWindow::ListEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete) {
            host_.TableKey(key->key() == Qt::Key_Backtab ? Qt::Key_Tab : key->key(),
                           key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
        ActivateIfInactive();
        return false;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (list_->itemAt(mouse->position().toPoint()))
            host_.RaiseDoubleClick(LinkEditorContextOnFields);
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        // No distance is required: a drag starts at the first move with the button down.
        if (!SelectedRows().empty())
            host_.StartFieldDrag(*this);
        return true;
    }
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        host_.RaiseContextMenu(menu->globalPos(),
                               SelectedRows().empty() ? LinkEditorContextOnTable : LinkEditorContextOnFields);
        return true;
    }
    default:
        return false;
    }
}

} // namespace linkeditor
