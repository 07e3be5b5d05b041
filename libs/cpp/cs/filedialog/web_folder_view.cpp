/*
 * Lists one level at a time of a folder tree in the file dialog's place: the local entries of a
 * list place, or the Web folder bookmarks and the WebDAV folders under them. Each WebListFolder
 * holds its items and owns the sub-folders it creates, while CWebFolderListCtrl keeps the root, a
 * pointer to the current folder and a pointer to the folder being read. Open either enumerates a
 * folder at once or starts a BackgroundRead from the folder's read job, which a timer polls until
 * PollRead hands the items back to the folder and shows it. WebFolderView sets the control and a
 * place combo beside the dialog's own controls and swaps which of them are visible.
 */
#include "filedialog/web_folder_view.h"

#include "cs/cs_text.h"
#include "cs/desktop_places.h"
#include "cs/web_folder_collection.h"
#include "filedialog/background_read.h"
#include "filedialog/dialog_ids.h"
#include "filedialog/layout_helpers.h"

#include "dialogpanes/filter_list.h"

#include "uilib/control_id.h"
#include "webdav/webdav.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace
{
// Ids of the two column header texts, loaded by Text.
constexpr UINT kNameColumnText = 4423;
constexpr UINT kAddressColumnText = 4424;
// Data role on column 0 holding the row's index into the current folder's Items, so a row still
// leads to its item after filtering and sorting have reordered the rows.
constexpr int kIndexRole = Qt::UserRole + 1;
// The columns' first widths: the least they take, however short their texts.
constexpr int kNameWidth = 130;
constexpr int kAddressWidth = 230;
// Rows measured when the columns fit their texts (as many as a list shows at once, and more).
constexpr int kMeasuredRows = 200;

// Loads a code text by id and turns the UTF-16 string into a QString.
QString Text(UINT id)
{
    return QString::fromStdU16String(cs::LoadCodeText(id));
}

// The entries of a list place, each a local file or folder.
class PlaceEntriesFolder : public WebListFolder
{
  public:
    explicit PlaceEntriesFolder(int place) : place_(place) {}
    // Rebuilds the items from the place's entries at each call and always answers S_OK. Entries
    // that are not local file URLs, or whose file no longer exists, are skipped, so an item's
    // index need not be its entry's index.
    HRESULT Enumerate() override
    {
        items_.clear();
        const QIcon fileIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        const QIcon folderIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        for (const desktop_places::Entry& entry : desktop_places::Entries(place_)) {
            const QUrl url(QString::fromStdU16String(entry.url));
            if (!url.isLocalFile())
                continue;
            const QFileInfo info(url.toLocalFile());
            if (!info.exists())
                continue; // an entry whose file is gone is not offered
            // The address kept is the local path, not the URL, and the icon is set here, so Fill
            // shows it instead of its fallback images.
            items_.push_back({QString::fromStdU16String(entry.title), url.toLocalFile(), info.isDir(),
                              info.isDir() ? folderIcon : fileIcon});
        }
        return S_OK;
    }
    const std::vector<Item>& Items() const override { return items_; }
    // No children and no parent: a place is one level. OpenByName on a folder item here gets null
    // from Child, and Open(nullptr) answers false.
    WebListFolder* Child(size_t) override { return nullptr; }
    WebListFolder* Parent() const override { return nullptr; }
    QString Address() const override { return {}; }

  private:
    int place_;
    std::vector<Item> items_;
};

// A folder of a WebDAV server, read off the window's thread; its sub-folders are made again
// at each listing. The client is asked directly, so that the user can stop a listing that a
// server keeps waiting.
class DavFolder : public WebListFolder
{
  public:
    // parent_ is not owned; the parent owns this folder through its children_.
    DavFolder(QString address, WebListFolder* parent) : address_(std::move(address)), parent_(parent) {}
    // Runs the same read job on the calling thread with an empty progress function; the items are
    // only replaced when the read succeeds.
    HRESULT Enumerate() override
    {
        std::vector<Item> items;
        QString why;
        const HRESULT hr = MakeReadJob()({}, items, why);
        if (SUCCEEDED(hr))
            TakeItems(std::move(items));
        return hr;
    }
    ReadJob MakeReadJob() const override
    {
        // The job captures a std::string copy of the address and not this, so it can run on
        // another thread without touching the folder.
        return [address = address_.toStdString()](const std::function<bool(uint64_t, uint64_t)>& progress,
                                                  std::vector<Item>& items, QString& why) -> HRESULT {
            std::vector<webdav::Entry> entries;
            const HRESULT hr = webdav::List(address, entries, progress);
            // why is set only for an access refusal; PollRead passes it on only when the read
            // failed and why is not empty.
            if (hr == E_ACCESSDENIED)
                why = QString::fromStdString(webdav::LastRefusal());
            // As the Web Folders tree has it: a listing the server refuses is an empty folder.
            if (hr == E_FAIL)
                return S_OK;
            // Any other failure, a stopped read's E_ABORT among them, is passed on with items left
            // untouched.
            if (FAILED(hr))
                return hr;
            // Items get no icon here, so Fill shows its folder or file image for them.
            items.reserve(entries.size());
            for (const webdav::Entry& entry : entries)
                items.push_back({QString::fromStdString(entry.name),
                                 QString::fromStdString(entry.address),
                                 entry.folder,
                                 {}});
            return S_OK;
        };
    }
    // children_ is rebuilt, so each folder item gets a fresh, unread sub-folder in place of those
    // of an earlier listing.
    void TakeItems(std::vector<Item> items) override
    {
        items_ = std::move(items);
        children_ = FoldersOf(items_, this);
    }
    // A server folder for each folder item, none for the others.
    static std::vector<std::unique_ptr<DavFolder>> FoldersOf(const std::vector<Item>& items,
                                                             WebListFolder* parent)
    {
        std::vector<std::unique_ptr<DavFolder>> folders;
        for (const Item& item : items)
            folders.push_back(item.folder ? std::make_unique<DavFolder>(item.address, parent) : nullptr);
        return folders;
    }
    const std::vector<Item>& Items() const override { return items_; }
    WebListFolder* Child(size_t index) override
    {
        // An index past the children gives null.
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    WebListFolder* Parent() const override { return parent_; }
    QString Address() const override { return address_; }

  private:
    QString address_;
    WebListFolder* parent_;
    std::vector<Item> items_;
    std::vector<std::unique_ptr<DavFolder>> children_;
};

// The root: the Web folder bookmarks (a local read), each a server folder.
class WebFoldersTree : public WebListFolder
{
  public:
    HRESULT Enumerate() override
    {
        // The items are rebuilt from whatever children the collection holds, whatever hr says, and
        // hr is answered only afterwards.
        const HRESULT hr = bookmarks_.EnumerateChildren();
        std::vector<Item> items;
        for (int i = 0; i < bookmarks_.ChildCount(); ++i) {
            const CWebFolderCollection* child = bookmarks_.Child(i);
            // HasFolder decides whether the bookmark gets a DavFolder at its address, through
            // FoldersOf.
            items.push_back({QString::fromStdU16String(child->DisplayName()),
                             QString::fromStdU16String(child->Address()),
                             child->HasFolder(),
                             {}});
        }
        items_ = std::move(items);
        // Each server folder's parent is this tree, so OpenParent from a server's top folder comes
        // back to the bookmarks.
        children_ = DavFolder::FoldersOf(items_, this);
        return hr;
    }
    const std::vector<Item>& Items() const override { return items_; }
    WebListFolder* Child(size_t index) override
    {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    WebListFolder* Parent() const override { return nullptr; }
    QString Address() const override { return {}; }

  private:
    CWebFolderCollection bookmarks_;
    std::vector<Item> items_;
    std::vector<std::unique_ptr<DavFolder>> children_;
};

// The file name and extension an address ends in.
QString FileNameOf(const QString& address)
{
    const QUrl url(address);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return url.fileName();
    return QFileInfo(address).fileName();
}
} // namespace

// The caller owns the folder; the view hands it to the control through Initialise.
std::unique_ptr<WebListFolder> MakePlaceEntriesFolder(int place)
{
    return std::make_unique<PlaceEntriesFolder>(place);
}

std::unique_ptr<WebListFolder> MakeWebFoldersTree()
{
    return std::make_unique<WebFoldersTree>();
}

// ---------------------------------------------------------------------------------------------

CWebFolderListCtrl::CWebFolderListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("webFolderList"));
    // Rows are flat: a sub-folder is opened in place of its parent, never expanded under it.
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(2);
    setHeaderLabels({Text(kNameColumnText), Text(kAddressColumnText)});
    header()->resizeSection(0, kNameWidth);
    header()->resizeSection(1, kAddressWidth);
    header()->setSectionsMovable(true);
    // Sorting stays off because Fill orders the rows itself, folders first.
    setSortingEnabled(false);
    // Activation gives the item and its index into Items, read back from kIndexRole, so the
    // handler can ask the folder for Child(index).
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row, int) {
        if (const WebListFolder::Item* item = ItemOf(row); item && activated)
            activated(*item, size_t(row->data(0, kIndexRole).toULongLong()));
    });
    // Only files are reported as selected; moving onto a folder row tells nothing.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row, QTreeWidgetItem*) {
        if (const WebListFolder::Item* item = ItemOf(row); item && !item->folder && fileSelected)
            fileSelected(*item);
    });

    // The progress row over the list's foot while a folder is read: the folder's address, the
    // bytes read (a busy bar while the size is unknown) and Cancel.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("webReadProgress"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    // The frame is a child of the list outside any layout; resizeEvent sets it over the list's
    // foot.
    progressRow_ = frame;
    auto* row = new QHBoxLayout(progressRow_);
    row->setContentsMargins(4, 2, 4, 2);
    progressText_ = new QLabel(progressRow_);
    progressText_->setTextFormat(Qt::PlainText);
    progressText_->setMinimumWidth(0);
    // An ignored horizontal size policy lets a long address be cut instead of widening the row.
    progressText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    progressBar_ = new QProgressBar(progressRow_);
    // A 0..0 range makes the bar busy until PollRead learns a total.
    progressBar_->setRange(0, 0);
    progressBar_->setMaximumWidth(160);
    auto* cancel = new QDialogButtonBox(QDialogButtonBox::Cancel, progressRow_);
    cancel->setObjectName(QStringLiteral("webReadCancel"));
    connect(cancel, &QDialogButtonBox::rejected, this, [this] { CancelRead(); });
    row->addWidget(progressText_, 1);
    row->addWidget(progressBar_);
    row->addWidget(cancel);
    progressRow_->hide();
    readPoll_ = new QTimer(this);
    // Polls every 25 ms while a read runs; Open starts the timer and PollRead or CancelRead stops
    // it.
    readPoll_->setInterval(25);
    connect(readPoll_, &QTimer::timeout, this, [this] { PollRead(); });
}

CWebFolderListCtrl::~CWebFolderListCtrl()
{
    // Stops any read still running when the control goes.
    CancelRead();
}

void CWebFolderListCtrl::Initialise(std::unique_ptr<WebListFolder> root, const QIcon& rootImage,
                                    const QIcon& folderImage)
{
    // The previous root and its sub-folders are destroyed here, and current_ is cleared since it
    // may point into them.
    root_ = std::move(root);
    current_ = nullptr;
    rootImage_ = rootImage;
    folderImage_ = folderImage;
    fileImage_ = style()->standardIcon(QStyle::SP_FileIcon);
    // Opening the root may start a background read; with a null root current_ stays null and the
    // list empty.
    if (root_)
        Open(root_.get());
}

void CWebFolderListCtrl::SetFilter(int index, const QString& filterList)
{
    // Only the pattern half of each description|patterns pair is kept, in order, so filterIndex_
    // indexes them, e.g. "Text|*.txt|All|*.*" keeps "*.txt" and "*.*"; the list is not refilled
    // here.
    patterns_.clear();
    for (const openreport::Filter& filter : openreport::ParseFilters(filterList, u'|'))
        patterns_.append(filter.pattern);
    filterIndex_ = index;
}

void CWebFolderListCtrl::SetFilterIndex(int index)
{
    // Unlike SetFilter, refills the list at once.
    filterIndex_ = index;
    Fill();
}

void CWebFolderListCtrl::SetStyle(int style)
{
    // The list style shows the names alone; the details style adds the addresses and the header.
    setHeaderHidden(style == List);
    setColumnHidden(1, style == List);
}

bool CWebFolderListCtrl::Open(WebListFolder* folder, std::function<void()> then)
{
    if (!folder)
        return false;
    // An earlier read is cancelled first, so at most one read runs and a cancelled read's then
    // never runs.
    CancelRead();
    if (WebListFolder::ReadJob job = folder->MakeReadJob()) {
        // The items and why are shared with the job, so they live as long as the job needs them
        // even after CancelRead drops the control's references.
        auto items = std::make_shared<std::vector<WebListFolder::Item>>();
        auto why = std::make_shared<QString>();
        read_ = BackgroundRead::Start(
            [job = std::move(job), items, why](const BackgroundRead::Progress& progress) {
                return job(progress, *items, *why);
            });
        // readFolder_ points into the tree; PollRead hands it the items once the read ends.
        readFolder_ = folder;
        readItems_ = std::move(items);
        readWhy_ = std::move(why);
        readThen_ = std::move(then);
        progressText_->setText(folder->Address());
        progressBar_->setRange(0, 0);
        progressRow_->show();
        progressRow_->raise();
        // Called with null only to place the progress row at the foot, without passing a null
        // event to the base class.
        resizeEvent(nullptr);
        readPoll_->start();
        // true before the read has ended; the folder is shown later by PollRead, or never if the
        // read fails.
        return true;
    }
    // A folder without a read job is enumerated on the window's thread under a wait cursor; a
    // failure answers false and leaves the current folder shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const HRESULT hr = folder->Enumerate();
    QApplication::restoreOverrideCursor();
    if (FAILED(hr))
        return false;
    Show(folder);
    if (then)
        then();
    return true;
}

void CWebFolderListCtrl::Show(WebListFolder* folder)
{
    current_ = folder;
    currentAddress_ = folder == root_.get() ? QString() : folder->Address();
    if (!currentAddress_.isEmpty() && !currentAddress_.endsWith(u'/'))
        currentAddress_ += u'/';
    Fill();
    // folderShown is told only after the rows are filled.
    if (folderShown)
        folderShown();
}

void CWebFolderListCtrl::PollRead()
{
    if (!read_)
        return;
    if (!read_->Finished()) {
        // A share while a known length is still coming in; else (nothing announced, or all
        // of it moved and the answer still awaited) the busy bar.
        const uint64_t total = read_->Total(), done = read_->Done();
        if (total > 0 && done < total) {
            // In thousandths, so that sizes past the bar's int range show too.
            progressBar_->setRange(0, 1000);
            // Example: 3,000,000 of 12,000,000 bytes gives 3,000,000 * 1000 / 12,000,000 = 250, a
            // quarter of the bar.
            progressBar_->setValue(int(done * 1000 / total));
        } else {
            progressBar_->setRange(0, 0);
        }
        return;
    }
    const HRESULT hr = read_->Result();
    BackgroundRead::JoinFinished();
    // The read's state is moved out and cleared before any callback runs, so a then or refused
    // that calls Open again starts from a clean state.
    WebListFolder* folder = readFolder_;
    auto items = std::move(readItems_);
    auto why = std::move(readWhy_);
    auto then = std::move(readThen_);
    read_.reset();
    readFolder_ = nullptr;
    readPoll_->stop();
    progressRow_->hide();
    // A folder that cannot be read keeps the current one.
    if (FAILED(hr)) {
        // A cancelled read (E_ABORT) stays silent; other failures are reported only when they
        // carry a reason.
        if (hr != E_ABORT && why && !why->isEmpty() && refused)
            refused(*why);
        return;
    }
    // The items go to the folder on the window's thread before it is shown.
    folder->TakeItems(std::move(*items));
    Show(folder);
    if (then)
        then();
}

void CWebFolderListCtrl::CancelRead()
{
    if (!read_)
        return;
    // The read is told to stop and dropped; the job keeps its own shared items and why, so nothing
    // it still writes reaches the list.
    read_->Cancel();
    read_.reset();
    readFolder_ = nullptr;
    readItems_.reset();
    readWhy_.reset();
    readThen_ = {};
    readPoll_->stop();
    progressRow_->hide();
}

void CWebFolderListCtrl::resizeEvent(QResizeEvent* event)
{
    // event is null when Open calls this only to place the progress row.
    if (event)
        QTreeWidget::resizeEvent(event);
    const int height = progressRow_->sizeHint().height();
    // The row spans the widget's full width at its bottom, as tall as its size hint.
    progressRow_->setGeometry(0, this->height() - height, width(), height);
}

int CWebFolderListCtrl::IndexOfName(const QString& name) const
{
    if (!current_)
        return -1;
    // Compares without case, taking a result of 2 as equal; the index is into Items, not the shown
    // rows, so files the filter hides are found too.
    const std::u16string wanted = name.toStdU16String();
    const auto& items = current_->Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (cs::CompareText(cs::NORM_IGNORECASE, items[i].name.toStdU16String().c_str(), -1, wanted.c_str(),
                            -1) == 2)
            return int(i);
    // -1 also when no folder is current.
    return -1;
}

bool CWebFolderListCtrl::OpenByName(QString name, std::function<void()> then)
{
    // Example: "docs/" or "docs\" becomes "docs"; only one trailing separator is removed.
    if (name.endsWith(u'/') || name.endsWith(u'\\'))
        name.chop(1);
    const int index = IndexOfName(name);
    // Only a folder item opens; a file or an unknown name answers false and leaves the current
    // folder as it is.
    if (index < 0 || !current_->Items()[size_t(index)].folder)
        return false;
    return Open(current_->Child(size_t(index)), std::move(then));
}

bool CWebFolderListCtrl::Exists(const QString& name) const
{
    return IndexOfName(name) >= 0;
}

const WebListFolder::Item* CWebFolderListCtrl::ItemNamed(const QString& name) const
{
    if (!current_)
        return nullptr;
    // An exact match wins first; only then is the case-insensitive search used, so with both "A"
    // and "a" present, "a" finds "a".
    for (const WebListFolder::Item& item : current_->Items())
        if (item.name == name)
            return &item;
    const int index = IndexOfName(name);
    return index < 0 ? nullptr : &current_->Items()[size_t(index)];
}

void CWebFolderListCtrl::ResetToRoot()
{
    // Unlike Open, shows the root's items as they stand without reading them again.
    CancelRead();
    current_ = root_.get();
    currentAddress_.clear();
    Fill();
}

const WebListFolder::Item* CWebFolderListCtrl::ItemOf(QTreeWidgetItem* row) const
{
    if (!row || !current_)
        return nullptr;
    // An index past the current items, such as one from rows of an earlier listing, gives null.
    const size_t index = size_t(row->data(0, kIndexRole).toULongLong());
    return index < current_->Items().size() ? &current_->Items()[index] : nullptr;
}

bool CWebFolderListCtrl::Matches(const WebListFolder::Item& item,
                                 const std::vector<std::u16string>& patterns) const
{
    // Folders always pass, and no patterns lets every file pass.
    if (item.folder || patterns.empty())
        return true;
    // The patterns are matched against the file name taken from the address, not against the shown
    // name.
    const std::u16string name = FileNameOf(item.address).toStdU16String();
    for (const std::u16string& pattern : patterns)
        if (cs::WildcardMatch(name.c_str(), pattern.c_str(), false))
            return true;
    return false;
}

void CWebFolderListCtrl::Fill()
{
    clear();
    if (!current_)
        return;
    std::vector<std::u16string> patterns;
    // The chosen filter's patterns are split on ';' and trimmed, e.g. "*.txt; *.log" gives "*.txt"
    // and "*.log"; an index out of range means no filtering.
    if (filterIndex_ >= 0 && filterIndex_ < patterns_.size())
        for (const QString& pattern : patterns_[filterIndex_].split(u';', Qt::SkipEmptyParts))
            patterns.push_back(pattern.trimmed().toStdU16String());
    // A folder without its own icon gets the root image at the root and the folder image below it.
    const QIcon& fallback = current_ == root_.get() ? rootImage_ : folderImage_;
    const auto& items = current_->Items();
    struct Shown {
        size_t index;
        std::u16string name;
    };
    std::vector<Shown> shown;
    shown.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        if (Matches(items[i], patterns))
            shown.push_back({i, items[i].name.toStdU16String()});
    // Folders come before files; within each group names compare without case, a result of 1
    // meaning less, and stable_sort keeps equal names in item order.
    std::stable_sort(shown.begin(), shown.end(), [&](const Shown& a, const Shown& b) {
        if (items[a.index].folder != items[b.index].folder)
            return items[a.index].folder;
        return cs::CompareText(cs::NORM_IGNORECASE, a.name.c_str(), int(a.name.size()), b.name.c_str(),
                               int(b.name.size())) == 1;
    });
    // All rows at once: the view lays itself out once.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(shown.size()));
    for (const Shown& entry : shown) {
        const WebListFolder::Item& item = items[entry.index];
        auto* row = new QTreeWidgetItem({item.name, item.address});
        const QIcon& kindImage = item.folder ? fallback : fileImage_;
        row->setIcon(0, item.icon.isNull() ? kindImage : item.icon);
        // The item's index, not the row's place, so ItemOf and activation find the right item.
        row->setData(0, kIndexRole, qulonglong(entry.index));
        rows.append(row);
    }
    addTopLevelItems(rows);
    // Columns are fitted after every refill, so they widen to the new texts.
    FitColumns();
}

void CWebFolderListCtrl::FitColumns()
{
    // As the dialog's own list: each column as wide as its header and the texts of its first
    // rows (the list scrolls sideways when they are wider than it).
    const int first[2] = {kNameWidth, kAddressWidth};
    for (int column = 0; column < 2; ++column) {
        int width = std::max(first[column], header()->sectionSizeHint(column));
        // Only the first kMeasuredRows rows are measured, which bounds the cost for long listings.
        for (int row = 0; row < std::min(topLevelItemCount(), kMeasuredRows); ++row)
            width = std::max(width, sizeHintForIndex(indexFromItem(topLevelItem(row), column)).width());
        header()->resizeSection(column, width);
    }
}

void CWebFolderListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Tab leaves the list for the dialog's next (or previous) control.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Tab without Shift moves forward; Backtab or Shift+Tab moves back; the key is not passed
        // to the tree.
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

WebFolderView::WebFolderView(QFileDialog* dialog, const QString& placeName,
                             std::unique_ptr<WebListFolder> root, const QString& filterList, int filterIndex)
    : QObject(dialog), dialog_(dialog)
{
    auto* details = qobject_cast<QAbstractButton*>(uilib::FindControl(dialog, vaultpick_ids::kDetailsView));
    // The dialog shows its chosen view button pressed down.
    style_ = details && (details->isDown() || details->isChecked()) ? CWebFolderListCtrl::Details
                                                                    : CWebFolderListCtrl::List;

    placeCombo_ = new QComboBox(dialog);
    placeCombo_->setObjectName(QStringLiteral("webPlaceCombo"));
    placeCombo_->addItem(placeName);
    placeCombo_->setEnabled(false);
    // The combo only names the place: one entry, disabled, hidden until Show.
    placeCombo_->hide();
    filedialog_layout::PlaceBeside(uilib::FindControl(dialog, vaultpick_ids::kFolderCombo), placeCombo_);

    list_ = new CWebFolderListCtrl(dialog);
    list_->hide();
    list_->SetStyle(style_);
    list_->SetFilter(filterIndex, filterList);
    const QIcon folderImage = dialog->style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon rootImage = dialog->style()->standardIcon(QStyle::SP_DriveNetIcon);
    filedialog_layout::PlaceBeside(uilib::FindControl(dialog, vaultpick_ids::kFileListArea), list_);
    // Initialise comes last, after style and filter are set, because it opens the root and fills
    // the list with them.
    list_->Initialise(std::move(root), rootImage, folderImage);
}

WebFolderView::~WebFolderView() = default;

bool WebFolderView::IsShown() const
{
    return !list_->isHidden();
}

void WebFolderView::Show(bool shown)
{
    // A folder still being read is not wanted once the view goes.
    if (!shown)
        list_->CancelRead();
    placeCombo_->setVisible(shown);
    list_->setVisible(shown);
    // The dialog's own folder combo and file list area are hidden while the view shows and shown
    // again when it goes; controls the dialog lacks are skipped.
    for (int id : {vaultpick_ids::kFolderCombo, vaultpick_ids::kFileListArea})
        if (QWidget* own = uilib::FindControl(dialog_, id))
            own->setVisible(!shown);
    if (shown)
        list_->setFocus();
}

void WebFolderView::ListView()
{
    style_ = CWebFolderListCtrl::List;
    list_->SetStyle(style_);
}

void WebFolderView::DetailsView()
{
    style_ = CWebFolderListCtrl::Details;
    list_->SetStyle(style_);
}

void WebFolderView::DisableToolbar()
{
    using namespace vaultpick_ids;
    // Buttons the dialog lacks are skipped.
    for (int id : {kUpOneLevel, kNewFolder, kPropertiesPane, kPreviewPane})
        if (QWidget* button = uilib::FindControl(dialog_, id))
            button->setEnabled(false);
    // The dialog's history buttons would browse folders behind the view.
    for (const char* name : {"backButton", "forwardButton"})
        if (QWidget* button = dialog_->findChild<QWidget*>(QLatin1String(name)))
            button->setEnabled(false);
}

bool WebFolderView::OpenParent()
{
    WebListFolder* current = list_->Current();
    // False at the root or in a place list, which have no parent, or when the parent cannot be
    // read at once; for a server folder Open starts a read and answers true before it ends.
    return current && current->Parent() && list_->Open(current->Parent());
}
