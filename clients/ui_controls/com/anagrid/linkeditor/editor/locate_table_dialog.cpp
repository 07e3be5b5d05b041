#include "locate_table_dialog.h"

#include "editor_texts.h"
#include "link_editor.h"
#include "table_window.h"

#include "uilib/control_id.h"
#include "uilib/gdi/device.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace linkeditor
{

namespace
{

// The dialog's template: 146 x 140 dialog units in an 8-point font; a dialog unit is a
// quarter of the font's average character width across and an eighth of its height down.
struct DialogUnits {
    double x;
    double y;
    QRect Map(int left, int top, int width, int height) const
    {
        return QRect(int(left * x), int(top * y), int(width * x), int(height * y));
    }
};

DialogUnits UnitsOf(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return {metrics.averageCharWidth() / 4.0, metrics.height() / 8.0};
}

// The text in the user's language from the library's resources, or `fallback` without them.
QString textOr(UINT id, const QString& fallback)
{
    const CComBSTR text = EditorText(id);
    return text.Length() ? QString::fromUtf16(text.get(), int(text.Length())) : fallback;
}

constexpr uilib::LayoutRow kLayout[] = {
    {IDC_TABLE_LIST, uilib::AnchorLeft | uilib::AnchorRight | uilib::AnchorTop | uilib::AnchorBottom},
    {IDC_DONE, uilib::AnchorRight | uilib::AnchorBottom},
    {0, 0},
};

} // namespace

LocateTableDialog::LocateTableDialog(CLinkEditor& editor, QWidget* owner)
    : QDialog(owner), editor_(editor), list_(new QListWidget(this)), layout_(std::make_unique<Layout>(this))
{
    setObjectName("LocateTable");
    setWindowTitle(textOr(IDS_LOCATE_TABLE, QStringLiteral("Locate Table")));
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    if (editor_.IconHandle()) {
        const QImage icon = uilib::IconImage(uilib::HICON(editor_.IconHandle()));
        if (!icon.isNull())
            setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    const DialogUnits units = UnitsOf(font());
    resize(int(146 * units.x), int(140 * units.y));

    uilib::SetControlId(list_, IDC_TABLE_LIST);
    list_->setGeometry(units.Map(7, 7, 131, 105));
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* doneButton = new QPushButton(textOr(IDS_LOCATE_TABLE_DONE, QStringLiteral("Done")), this);
    uilib::SetControlId(doneButton, IDC_DONE);
    doneButton->setGeometry(units.Map(88, 119, 50, 14));
    doneButton->setDefault(true);
    connect(doneButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    // The names sort as a list box sorts them, without regard to case; each entry keeps
    // the window it names.
    std::vector<std::pair<QString, TableWindow*>> entries;
    for (const auto& table : editor_.TableWindows())
        if (table)
            entries.emplace_back(table->Caption(), table);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [name, window] : entries) {
        auto* item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, int(named_.size()));
        named_.emplace_back(window);
        list_->addItem(item);
    }
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

const uilib::LayoutRow* LocateTableDialog::Layout::GetLayoutMap() const
{
    return kLayout;
}

void LocateTableDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (laidOut_)
        return;
    laidOut_ = true;
    layout_->OnInitDialog();
    CentreOnOwner();
}

void LocateTableDialog::CentreOnOwner()
{
    QWidget* owner = parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QRect frame = frameGeometry();
    const QPoint centre =
        owner && owner->isVisible() ? owner->mapToGlobal(owner->rect().center()) : area.center();
    frame.moveCenter(centre);
    if (area.isValid()) {
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width())));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height())));
    }
    move(frame.topLeft());
}

void LocateTableDialog::OnSelectionChanged()
{
    QListWidgetItem* item = list_->currentItem();
    const auto selected = list_->selectedItems();
    if (!selected.isEmpty())
        item = selected.front();
    if (!item)
        return;
    // A table whose window the editor no longer shows (the client attached another model
    // while the dialog was up) is not picked: another table in its place is not the one the
    // user chose.
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || size_t(index) >= named_.size() || !named_[index])
        return;
    TableWindow* window = named_[index];
    const auto& tables = editor_.TableWindows();
    if (std::find(tables.begin(), tables.end(), window) == tables.end())
        return;
    editor_.ScrollIntoView(window);
    editor_.ActivateTable(window);
    editor_.SelectAllFields(window);
}

} // namespace linkeditor
