#include "filedialog/vaultpick_dialog.h"

#include "cs/cs_system.h"
#include "cs/cs_text.h"
#include "cs/cs_url_transfer.h"
#include "cs/desktop_places.h"
#include "cs/framework/application.h"
#include "filedialog/dialog_ids.h"
#include "filedialog/layout_helpers.h"
#include "filedialog/places_bar.h"
#include "filedialog/preview_ctrl.h"
#include "filedialog/qt_texts.h"
#include "filedialog/style_icons.h"
#include "filedialog/web_folder_view.h"

#include "dialogpanes/filter_list.h"

#include "forms/dialogs.h"
#include "uilib/control_id.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

using namespace vaultpick_ids;

namespace
{
constexpr UINT kPropertiesTip = 4405;
constexpr UINT kPreviewTip = 4406;
constexpr UINT kOpenTitle = 4425;
constexpr UINT kSaveAsTitle = 4426;
constexpr UINT kFileNotFound = 4427;
constexpr UINT kPathNotFound = 4428;
constexpr UINT kNoWebDocumentName = 4429;
constexpr UINT kReplaceQuestion = 4097;
constexpr UINT kReadOnlyText = 1040;

QString Text(UINT id)
{
    return QString::fromStdU16String(cs::LoadCodeText(id));
}
QString Inserted(UINT id, const QString& insert)
{
    return Text(id).replace(QStringLiteral("%s"), insert);
}

// The places in the bar's order: command, mask bit, special folder, icon, text.
struct StandardPlace {
    int command;
    DWORD bit;
    int folder;
    QStyle::StandardPixmap icon;
    UINT text;
};
constexpr StandardPlace kStandardPlaces[] = {
    {kHistory, CSVaultpick::kPlaceHistory, desktop_places::History, QStyle::SP_FileDialogDetailedView, 4416},
    {kDesktop, CSVaultpick::kPlaceDesktop, desktop_places::Desktop, QStyle::SP_DesktopIcon, 4417},
    {kMyDocuments, CSVaultpick::kPlaceMyDocuments, desktop_places::Documents, QStyle::SP_DirHomeIcon, 4419},
    {kFavorites, CSVaultpick::kPlaceFavorites, desktop_places::Favorites, QStyle::SP_DirLinkIcon, 4420},
    {kWebFolders, CSVaultpick::kPlaceWebFolders, desktop_places::WebFolders, QStyle::SP_DriveNetIcon, 4421},
};

// Qt's children by object name and the ids the dialog knows them by.
struct NamedControl {
    const char* name;
    int id;
};
constexpr NamedControl kNamedControls[] = {
    {"fileNameEdit", kFileNameBox},    {"lookInCombo", kFolderCombo},    {"fileTypeCombo", kFileTypeCombo},
    {"fileTypeLabel", kFileTypeLabel}, {"stackedWidget", kFileListArea}, {"toParentButton", kUpOneLevel},
    {"newFolderButton", kNewFolder},   {"listModeButton", kListView},    {"detailModeButton", kDetailsView},
};

QAbstractButton* ButtonOf(QWidget* dialog, int id)
{
    return qobject_cast<QAbstractButton*>(uilib::FindControl(dialog, id));
}

// Splits a typed name as a path: folder part (up to the last "/" or "\"), name and extension.
struct TypedName {
    QString folder, name, extension;
};
TypedName SplitTyped(const QString& text)
{
    TypedName parts;
    const qsizetype slash = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
    parts.folder = text.left(slash + 1);
    const QString rest = text.mid(slash + 1);
    const qsizetype dot = rest.lastIndexOf(u'.');
    if (dot > 0 && rest != QStringLiteral(".."))
        parts.name = rest.left(dot), parts.extension = rest.mid(dot);
    else
        parts.name = rest;
    return parts;
}
} // namespace

// ---------------------------------------------------------------------------------------------

CSFileParentDialog::CSFileParentDialog(CSVaultpick& owner, QWidget* parent, const QString& folder)
    : QFileDialog(parent, QString(), folder), owner_(owner)
{
}

void CSFileParentDialog::accept()
{
    if (!owner_.OnOK())
        DefaultAccept();
}

void CSFileParentDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    owner_.FitColumns();
}

void CSFileParentDialog::DefaultAccept()
{
    auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QString typed = box ? box->text() : QString();
    // A folder typed is opened.
    const QFileInfo typedPath(directory(), typed);
    if (!typed.isEmpty() && typedPath.isDir()) {
        setDirectory(typedPath.absoluteFilePath());
        box->clear();
        return;
    }
    // A name without extension takes the default one.
    if (!typed.isEmpty() && typedPath.suffix().isEmpty() && !owner_.DefaultExtension().isEmpty()) {
        typed += u'.' + owner_.DefaultExtension();
        box->setText(typed);
    }
    const QStringList files = selectedFiles();
    if (files.size() != 1 || typed.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    const QFileInfo target(files.first());
    const DWORD flags = owner_.Flags();
    if (!target.absoluteDir().exists() && (flags & CSVaultpick::OFN_PATHMUSTEXIST)) {
        owner_.MessageBox(Inserted(kPathNotFound, typed));
        return;
    }
    if (owner_.IsOpenDialog() && !target.exists() && (flags & CSVaultpick::OFN_FILEMUSTEXIST)) {
        owner_.MessageBox(Inserted(kFileNotFound, typed));
        return;
    }
    if (!owner_.IsOpenDialog() && target.exists() && (flags & CSVaultpick::OFN_OVERWRITEPROMPT) &&
        forms::MsgBox(Inserted(kReplaceQuestion, target.fileName()),
                      forms::msg::YesNo | forms::msg::Exclamation, Text(kSaveAsTitle)) != forms::msg::Yes)
        return;
    QFileDialog::accept();
}

// ---------------------------------------------------------------------------------------------

CSVaultpick::CSVaultpick(bool openDialog, const QString& defaultExtension, const QString& initialFileName,
                         DWORD flags, const QString& filterList, QWidget* owner, DWORD placesMask)
    : open_(openDialog), defaultExtension_(defaultExtension), initialFileName_(initialFileName),
      flags_((flags | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLETEMPLATE) & ~OFN_ENABLESIZING),
      filterList_(filterList), owner_(owner), placesMask_(placesMask)
{
}

CSVaultpick::~CSVaultpick()
{
    webView_.reset();
    for (auto& view : listViews_)
        view.reset();
    delete dialog_;
}

QFileDialog* CSVaultpick::SystemDialog()
{
    if (dialog_)
        return dialog_;
    // Qt's texts in the dialog's language before the dialog takes them.
    qtTexts_ = std::make_unique<QtTexts>(framework::ResourceHandle());
    QString folder = initialFolder_;
    const QFileInfo initial(initialFileName_);
    if (!initialFileName_.isEmpty() && initialFileName_.contains(u'/'))
        folder = initial.absolutePath();
    // Made on its folder: a dialog made without one starts reading the working folder first.
    dialog_ = new CSFileParentDialog(*this, owner_, folder);
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    // Questions go through our message boxes, never the dialog's own.
    dialog_->setOption(QFileDialog::DontConfirmOverwrite);
    dialog_->setAcceptMode(open_ ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // The dialog takes any name: whether it must exist, and the default extension, are checked
    // at OK by our own rules and messages.
    dialog_->setFileMode(QFileDialog::AnyFile);
    dialog_->setWindowTitle(title_.isEmpty() ? Text(open_ ? kOpenTitle : kSaveAsTitle) : title_);
    const QStringList nameFilters = openreport::NameFilters(openreport::ParseFilters(filterList_, u'|'));
    if (!nameFilters.isEmpty()) {
        dialog_->setNameFilters(nameFilters);
        dialog_->selectNameFilter(nameFilters.value(std::max(0, filterIndex_ - 1)));
    }
    if (!folder.isEmpty())
        dialog_->setDirectory(folder);
    if (!initialFileName_.isEmpty())
        dialog_->selectFile(initial.fileName());

    for (const NamedControl& control : kNamedControls)
        if (QWidget* child = dialog_->findChild<QWidget*>(QLatin1String(control.name)))
            uilib::SetControlId(child, control.id);
    if (auto* buttons = dialog_->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        if (QPushButton* ok = buttons->button(open_ ? QDialogButtonBox::Open : QDialogButtonBox::Save))
            uilib::SetControlId(ok, kOk);
        if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
            uilib::SetControlId(cancel, kCancel);
    }
    // In a list of ours the dialog cannot judge a name: OK is offered for any name typed.
    // (Connected after the dialog's own judgement, so it has the last word.)
    if (auto* box = qobject_cast<QLineEdit*>(uilib::FindControl(dialog_, kFileNameBox))) {
        QObject::connect(box, &QLineEdit::textChanged, dialog_, [this](const QString& text) {
            if (viewMode_ == WebFoldersView)
                if (QWidget* ok = uilib::FindControl(dialog_, kOk))
                    ok->setEnabled(!text.isEmpty());
        });
        // What the user types is typed, even when it spells a listed name again.
        QObject::connect(box, &QLineEdit::textEdited, dialog_,
                         [this](const QString&) { listedChoice_.clear(); });
    }
    if (QWidget* sidebar = dialog_->findChild<QWidget*>(QStringLiteral("sidebar")))
        sidebar->hide();

    // Every change of folder (the user's, ours, the dialog's own) changes the model's root.
    if (auto* model = dialog_->findChild<QFileSystemModel*>()) {
        QObject::connect(model, &QFileSystemModel::rootPathChanged, dialog_, [this](const QString&) {
            if (layoutDone_)
                OnFolderChange();
        });
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog_,
                         [this](const QString&) { FitColumns(); });
    }
    // A Web folder still being read is not wanted once the dialog closed.
    QObject::connect(dialog_, &QDialog::finished, dialog_, [this] {
        for (WebFolderView* view : {webView_.get(), listViews_[0].get(), listViews_[1].get()})
            if (view)
                view->List()->CancelRead();
    });
    QObject::connect(dialog_, &QFileDialog::currentChanged, dialog_,
                     [this](const QString&) { OnFileNameChange(); });
    QObject::connect(dialog_, &QFileDialog::filterSelected, dialog_,
                     [this](const QString&) { OnTypeChange(); });
    OnInitDone();
    OnFolderChange();
    return dialog_;
}

void CSVaultpick::OnInitDone()
{
    // The pane: hidden until the user asks for it, in the splitter beside the list.
    auto* splitter = dialog_->findChild<QSplitter*>(QStringLiteral("splitter"));
    preview_ = new CSPreviewCtrl;
    preview_->setObjectName(QStringLiteral("previewPane"));
    preview_->hide();
    if (splitter) {
        splitter->addWidget(preview_);
        splitter->setCollapsible(splitter->indexOf(preview_), false);
    }

    // The places bar stands left of the splitter, in the splitter's cell of the dialog's grid.
    places_ = new PlacesBar;
    places_->clicked = [this](int command) { OnCommand(command); };
    auto* grid = qobject_cast<QGridLayout*>(dialog_->layout());
    if (splitter && grid && grid->indexOf(splitter) >= 0) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(splitter), &row, &column, &rows, &columns);
        grid->removeWidget(splitter);
        auto* holder = new QWidget(dialog_);
        holder->setObjectName(QStringLiteral("placesAndList"));
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(places_);
        line->addWidget(splitter, 1);
        grid->addWidget(holder, row, column, rows, columns);
    } else {
        places_->setParent(dialog_);
        places_->hide();
    }

    // The check box row under the file-type combo.
    checkBox_ = new QCheckBox(dialog_);
    checkBox_->setObjectName(QStringLiteral("vaultpickCheckBox"));
    uilib::SetControlId(checkBox_, kCheckBox);
    checkBox_->hide();
    QObject::connect(checkBox_, &QCheckBox::clicked, dialog_, [this] { OnCommand(kCheckBox); });
    if (QWidget* combo = uilib::FindControl(dialog_, kFileTypeCombo);
        combo && grid && grid->indexOf(combo) >= 0) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(combo), &row, &column, &rows, &columns);
        grid->addWidget(checkBox_, row + 1, column);
    }
    checkMoved_ = true;
    LayoutCheckBox(true);

    // The read-only box of an open dialog, under the check box's row; its state is the read-only
    // flag of the result.
    readOnlyBox_ = new QCheckBox(Text(kReadOnlyText), dialog_);
    readOnlyBox_->setObjectName(QStringLiteral("readOnlyBox"));
    uilib::SetControlId(readOnlyBox_, kReadOnlyBox);
    readOnlyBox_->setChecked(flags_ & OFN_READONLY);
    readOnlyBox_->setVisible(open_ && !(flags_ & OFN_HIDEREADONLY));
    if (QWidget* combo = uilib::FindControl(dialog_, kFileTypeCombo);
        combo && grid && grid->indexOf(combo) >= 0) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(combo), &row, &column, &rows, &columns);
        grid->addWidget(readOnlyBox_, row + 2, column);
    }

    BuildPlacesButtons();

    // The dialog's own up and new-folder buttons ask us first; the dialog's handling runs when
    // we leave the command to it.
    RouteFirst(kUpOneLevel, "_q_navigateToParent", [this] { return OnUpOneLevel(); });
    RouteFirst(kNewFolder, "_q_createDirectory", [this] { return OnNewFolder(); });
    // The view buttons: after the dialog's own handling.
    if (QAbstractButton* list = ButtonOf(dialog_, kListView))
        QObject::connect(list, &QAbstractButton::clicked, dialog_, [this] { OnCommand(kListView); });
    if (QAbstractButton* details = ButtonOf(dialog_, kDetailsView))
        QObject::connect(details, &QAbstractButton::clicked, dialog_, [this] { OnCommand(kDetailsView); });
}

void CSVaultpick::RouteFirst(int id, const char* ownHandler, std::function<bool()> handler)
{
    QAbstractButton* button = ButtonOf(dialog_, id);
    if (!button)
        return;
    QObject::disconnect(button, SIGNAL(clicked()), dialog_, nullptr);
    QObject::connect(button, &QAbstractButton::clicked, dialog_,
                     [this, id, ownHandler, handler = std::move(handler)] {
                         if (handler())
                             return;
                         if (!QMetaObject::invokeMethod(dialog_, ownHandler) && id == kUpOneLevel) {
                             QDir parent = dialog_->directory();
                             if (parent.cdUp())
                                 NavigateTo(parent.absolutePath());
                         }
                     });
}

void CSVaultpick::BuildPlacesButtons()
{
    for (const StandardPlace& place : kStandardPlaces) {
        if (!(placesMask_ & place.bit) || !cs::SpecialFolderExists(place.folder))
            continue;
        if (place.command == kWebFolders && !cs::HasWebFolders())
            continue;
        const QString text = Text(place.text).left(254);
        places_->AddButton(place.command, filedialog_icons::StandardIcon(dialog_->style(), place.icon), text,
                           Text(UINT(place.command)), place.folder);
    }
}

void CSVaultpick::OnCommand(int command)
{
    switch (command) {
    case kPropertiesPane:
        OnPropertiesPane();
        break;
    case kPreviewPane:
        OnPreviewPane();
        break;
    case kListView:
        OnListView();
        break;
    case kDetailsView:
        OnDetailsView();
        break;
    case kHistory:
    case kDesktop:
    case kMyDocuments:
    case kFavorites:
        OpenStandardPlace(command);
        break;
    case kWebFolders:
        OpenWebFolders();
        break;
    case kCheckBox:
        OnCheckBoxClicked();
        break;
    default:
        break;
    }
}

// --- One-time layout, panes and views ----------------------------------------------------------

void CSVaultpick::OnFolderChange()
{
    if (!layoutDone_) {
        layoutDone_ = true;
        OnBeforeFirstLayout();
        // Two check buttons beside the view buttons: the properties pane and the preview pane.
        QAbstractButton* details = ButtonOf(dialog_, kDetailsView);
        QBoxLayout* row = nullptr;
        if (details && details->parentWidget())
            for (QBoxLayout* layout : details->parentWidget()->findChildren<QBoxLayout*>())
                if (layout->indexOf(details) >= 0)
                    row = layout;
        if (row) {
            int at = row->indexOf(details);
            for (const auto& [id, icon, tip] :
                 {std::tuple{kPropertiesPane, QStyle::SP_FileDialogInfoView, kPropertiesTip},
                  std::tuple{kPreviewPane, QStyle::SP_FileDialogContentsView, kPreviewTip}}) {
                auto* button = new QToolButton(dialog_);
                button->setObjectName(id == kPropertiesPane ? QStringLiteral("propertiesButton")
                                                            : QStringLiteral("previewButton"));
                uilib::SetControlId(button, id);
                button->setIcon(filedialog_icons::StandardIcon(dialog_->style(), icon, dialog_));
                button->setToolTip(Text(tip));
                button->setAccessibleName(Text(tip));
                button->setCheckable(true);
                button->setAutoRaise(true);
                const int command = id;
                QObject::connect(button, &QToolButton::clicked, dialog_,
                                 [this, command] { OnCommand(command); });
                row->insertWidget(++at, button);
            }
        }
    }
    // Browsing away from a list place leaves it.
    if (listPlace_ && viewMode_ == ShellView) {
        listPlace_ = 0;
        OnViewModeChanged();
    }
    LayoutListAndPreview();
    if (paneShown_)
        if (QAbstractButton* button = ButtonOf(
                dialog_, preview_->Mode() == CSPreviewCtrl::SummaryMode ? kPropertiesPane : kPreviewPane))
            button->setChecked(true);
    if (viewMode_ == ShellView && !listPlace_)
        SynchronisePlaces();
    LayoutCheckBox(false);
}

void CSVaultpick::FitColumns()
{
    auto* tree = dialog_->findChild<QTreeView*>(QStringLiteral("treeView"));
    QWidget* listArea = uilib::FindControl(dialog_, kFileListArea);
    if (!tree || !tree->model() || !listArea)
        return;
    // The size, type and date columns as wide as their header and the texts of the first rows
    // (the name column keeps the dialog's room for a long name).
    constexpr int kMeasuredRows = 200;
    QHeaderView* header = tree->header();
    const QFontMetrics metrics(tree->font());
    const int padding = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) + 8;
    const QModelIndex root = tree->rootIndex();
    const int rows = std::min(tree->model()->rowCount(root), kMeasuredRows);
    // Rows share few texts (sizes, types, dates to the second): each is measured once.
    QHash<QString, int> advances;
    const auto advance = [&](const QString& text) {
        auto known = advances.constFind(text);
        if (known == advances.cend())
            known = advances.insert(text, metrics.horizontalAdvance(text));
        return *known;
    };
    int needed = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        int width = std::max(header->sectionSize(column), header->sectionSizeHint(column));
        for (int row = 0; column > 0 && row < rows; ++row)
            width =
                std::max(width, advance(tree->model()->index(row, column, root).data().toString()) + padding);
        if (width > header->sectionSize(column))
            header->resizeSection(column, width);
        needed += width;
    }
    // The dialog widens to show every column (within the screen) until the user sizes it,
    // and only while the list is shown: a view in its place (Web Folders, History) leaves it
    // hidden at a size no layout gave it.
    if (!dialog_->isVisible() || !listArea->isVisible() ||
        (fittedSize_.isValid() && dialog_->size() != fittedSize_))
        return;
    const int missing =
        needed + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width() - listArea->width();
    if (missing > 0) {
        int width = dialog_->width() + missing;
        const QScreen* screen = dialog_->screen();
        if (screen)
            width = std::min(width, screen->availableGeometry().width());
        dialog_->resize(width, dialog_->height());
        // Widened where it stands, its right side (with OK and Cancel) may be past the
        // screen's edge: it moves back within.
        if (screen)
            filedialog_layout::KeepWithin(dialog_, screen->availableGeometry());
    }
    fittedSize_ = dialog_->size();
}

void CSVaultpick::LayoutListAndPreview()
{
    auto* splitter = dialog_->findChild<QSplitter*>(QStringLiteral("splitter"));
    preview_->setVisible(paneShown_);
    if (!splitter || !paneShown_)
        return;
    // The pane takes the right part of the list area, 8 pixels less than half.
    openreport::GivePaneHalfOfList(splitter, preview_, 8);
}

void CSVaultpick::ShowPane(bool shown)
{
    paneShown_ = shown;
    if (QAbstractButton* properties = ButtonOf(dialog_, kPropertiesPane))
        properties->setChecked(shown && preview_->Mode() == CSPreviewCtrl::SummaryMode);
    if (QAbstractButton* preview = ButtonOf(dialog_, kPreviewPane))
        preview->setChecked(shown && preview_->Mode() == CSPreviewCtrl::PreviewMode);
    LayoutListAndPreview();
    if (shown)
        preview_->SetFile(CurrentPath());
}

void CSVaultpick::OnPropertiesPane()
{
    const bool hide = paneShown_ && preview_->Mode() == CSPreviewCtrl::SummaryMode;
    if (!hide)
        preview_->SetMode(CSPreviewCtrl::SummaryMode);
    ShowPane(!hide);
}

void CSVaultpick::OnPreviewPane()
{
    const bool hide = paneShown_ && preview_->Mode() == CSPreviewCtrl::PreviewMode;
    if (!hide)
        preview_->SetMode(CSPreviewCtrl::PreviewMode);
    ShowPane(!hide);
}

void CSVaultpick::OnListView()
{
    if (webView_)
        webView_->ListView();
    ShowPane(false);
}

void CSVaultpick::OnDetailsView()
{
    if (webView_)
        webView_->DetailsView();
    ShowPane(false);
}

void CSVaultpick::OnFileNameChange()
{
    if (paneShown_)
        preview_->SetFile(CurrentPath());
}

void CSVaultpick::OnTypeChange()
{
    const int index = int(dialog_->nameFilters().indexOf(dialog_->selectedNameFilter()));
    filterIndex_ = index + 1;
    for (WebFolderView* view : {webView_.get(), listViews_[0].get(), listViews_[1].get()})
        if (view)
            view->SetFilterIndex(std::max(0, index));
}

bool CSVaultpick::IsFileTypeComboShown() const
{
    QWidget* combo = uilib::FindControl(dialog_, kFileTypeCombo);
    return combo && !combo->isHidden();
}

// --- Places ---------------------------------------------------------------------------------

void CSVaultpick::SynchronisePlaces()
{
    places_->Check(0);
    const QString folder = dialog_->directory().absolutePath();
    for (int command : places_->Commands()) {
        if (command < kHistory || command > kFavorites)
            continue;
        std::u16string path;
        if (cs::GetSpecialFolderPath(places_->ItemData(command), path) &&
            QString::fromStdU16String(path) == folder) {
            places_->Check(command);
            return;
        }
    }
}

void CSVaultpick::NavigateTo(const QString& folder)
{
    dialog_->setDirectory(folder);
}

void CSVaultpick::OpenStandardPlace(int command)
{
    viewMode_ = ShellView;
    if (command == kHistory || command == kFavorites) {
        ShowListPlace(command);
        return;
    }
    if (command != places_->CheckedCommand() || listPlace_) {
        listPlace_ = 0;
        std::u16string path;
        if (cs::GetSpecialFolderPath(places_->ItemData(command), path))
            NavigateTo(QString::fromStdU16String(path));
        OnViewModeChanged();
    }
    places_->Check(command);
}

void CSVaultpick::ShowListPlace(int command)
{
    // A place the desktop does not have is left out of the bar, and cannot be shown (a
    // client may still name it as the first page).
    QToolButton* button = places_->Button(command);
    if (!button)
        return;
    auto& view = listViews_[command == kHistory ? 0 : 1];
    if (!view) {
        view = std::make_unique<WebFolderView>(dialog_, button->text(),
                                               MakePlaceEntriesFolder(places_->ItemData(command)),
                                               filterList_, std::max(0, filterIndex_ - 1));
        CWebFolderListCtrl* list = view->List();
        list->activated = [this](const WebListFolder::Item& item, size_t) {
            if (item.folder) {
                listPlace_ = 0;
                OnViewModeChanged();
                NavigateTo(item.address);
                return;
            }
            ChooseListEntry(item.address);
            dialog_->accept();
        };
        list->fileSelected = [this](const WebListFolder::Item& item) { ChooseListEntry(item.address); };
    } else {
        view->List()->Open(view->List()->Current());
    }
    listPlace_ = command;
    OnViewModeChanged();
    places_->Check(command);
}

void CSVaultpick::ClearOwnSelection()
{
    if (auto* list = dialog_->findChild<QListView*>(QStringLiteral("listView"));
        list && list->selectionModel())
        list->selectionModel()->clear();
}

void CSVaultpick::ChooseListEntry(const QString& path)
{
    // The entry's full path is the name. The dialog would select the names typed in its own
    // list, beside what it still has selected there, and write them all into the box (and
    // the first would be the result): its selection is dropped and the path written past it.
    ClearOwnSelection();
    if (auto* box = qobject_cast<QLineEdit*>(uilib::FindControl(dialog_, kFileNameBox))) {
        const QSignalBlocker quiet(box);
        box->setText(path);
    }
    QMetaObject::invokeMethod(dialog_, "_q_updateOkButton");
    OnFileNameChange();
}

std::unique_ptr<WebListFolder> CSVaultpick::MakeWebFoldersRoot()
{
    return MakeWebFoldersTree();
}

void CSVaultpick::OpenWebFolders()
{
    viewMode_ = WebFoldersView;
    listPlace_ = 0;
    places_->Check(kWebFolders);
    // What the dialog's own list has selected is no Web document: its names stay out of the box.
    ClearOwnSelection();
    if (!webView_) {
        webView_ = std::make_unique<WebFolderView>(dialog_, Text(4421), MakeWebFoldersRoot(), filterList_,
                                                   std::max(0, filterIndex_ - 1));
        CWebFolderListCtrl* list = webView_->List();
        list->activated = [this](const WebListFolder::Item& item, size_t index) {
            if (item.folder) {
                webView_->List()->Open(webView_->List()->Current()->Child(index));
                return;
            }
            ChooseListedItem(item);
            dialog_->accept();
        };
        list->fileSelected = [this](const WebListFolder::Item& item) { ChooseListedItem(item); };
        list->refused = [this](const QString& why) { MessageBox(why); };
        // Up is offered below the root only; a name chosen in the folder left is no choice.
        list->folderShown = [this] {
            listedChoice_.clear();
            if (viewMode_ == WebFoldersView)
                if (QWidget* up = uilib::FindControl(dialog_, kUpOneLevel))
                    up->setEnabled(!webView_->List()->AtRoot());
        };
    } else {
        webView_->ResetToRoot();
    }
    if (paneShown_)
        webView_->ListView();
    OnViewModeChanged();
    // OK as the view judges names: offered for any name in the box.
    if (QWidget* ok = uilib::FindControl(dialog_, kOk))
        ok->setEnabled(!FileNameText().isEmpty());
}

void CSVaultpick::OnViewModeChanged()
{
    for (int id :
         {kUpOneLevel, kNewFolder, kListView, kDetailsView, kPropertiesPane, kPreviewPane, kFileTypeCombo})
        if (QWidget* control = uilib::FindControl(dialog_, id))
            control->setEnabled(true);
    for (const char* name : {"backButton", "forwardButton"})
        if (QWidget* button = dialog_->findChild<QWidget*>(QLatin1String(name)))
            button->setEnabled(true);
    QWidget* list = uilib::FindControl(dialog_, kFileListArea);
    if (list)
        list->setEnabled(true);
    // Hide before showing: each view shows the dialog's own list again when it hides.
    WebFolderView* shown = nullptr;
    if (viewMode_ == WebFoldersView)
        shown = webView_.get();
    else if (viewMode_ == ShellView && listPlace_)
        shown = listViews_[listPlace_ == kHistory ? 0 : 1].get();
    for (WebFolderView* view : {webView_.get(), listViews_[0].get(), listViews_[1].get()})
        if (view && view != shown && view->IsShown())
            view->Show(false);
    if (shown) {
        shown->Show(true);
        shown->DisableToolbar();
        if (list)
            list->setEnabled(false);
        // In the Web Folders view up is offered below the root only.
        if (QWidget* up = uilib::FindControl(dialog_, kUpOneLevel))
            up->setEnabled(shown == webView_.get() && !shown->List()->AtRoot());
    } else if (dialog_->isVisible()) {
        // The dialog's own list shown again (its folder perhaps listed while a view stood in
        // its place): the dialog widens for its columns as when it opens on it, once the
        // layout gave the list its room.
        QTimer::singleShot(0, dialog_, [this] { FitColumns(); });
    }
}

bool CSVaultpick::OnUpOneLevel()
{
    if (viewMode_ != WebFoldersView || !webView_)
        return false;
    return webView_->OpenParent();
}

bool CSVaultpick::OnNewFolder()
{
    return false;
}

bool CSVaultpick::OpenWebItem(const QString& name, std::function<void()> then)
{
    return webView_ && webView_->OpenByName(name, std::move(then));
}

// --- OK ---------------------------------------------------------------------------------------

bool CSVaultpick::OnOK()
{
    if (viewMode_ != WebFoldersView || !webView_)
        return false;
    // A name chosen from the list is that entry, whatever it looks like ("~notes", "a\b",
    // no extension): only a name typed is read as a path.
    // A document is saved only under a name the upload takes.
    if (HoldsListedChoice())
        if (const WebListFolder::Item* item = webView_->List()->ItemNamed(listedChoice_);
            item && !item->folder) {
            if (!open_ && cs::WebDocumentSegment(listedChoice_.toStdU16String()).empty()) {
                MessageBox(Inserted(kNoWebDocumentName, listedChoice_));
                return true;
            }
            webView_->accepted = true;
            dialog_->reject();
            return true;
        }
    const QString typed = FileNameText().trimmed();
    // An absolute path, a home path or a network path leaves the Web Folders for the local files.
    if (typed.startsWith(u'/') || typed.startsWith(u'~') || typed.startsWith(QStringLiteral("\\\\"))) {
        viewMode_ = ShellView;
        places_->Check(0);
        OnViewModeChanged();
        return false;
    }
    if (!webView_->HasFolder()) {
        MessageBox(Inserted(kPathNotFound, typed));
        return true;
    }
    const TypedName parts = SplitTyped(typed);
    if (!parts.folder.isEmpty()) {
        const QString rest = parts.name + parts.extension;
        // The rest of the name is taken once the folder is shown (it may be read off the
        // window's thread first).
        if (OpenWebItem(parts.folder, [this, rest] {
                SetFileNameText(rest);
                if (!rest.isEmpty())
                    dialog_->accept();
            })) {
            return true;
        } else {
            MessageBox(Inserted(kPathNotFound, typed));
            return true;
        }
    } else if (parts.name == QStringLiteral(".")) {
    } else if (parts.name == QStringLiteral("..")) {
        OnUpOneLevel();
    } else if (OpenWebItem(parts.name + parts.extension)) {
    } else {
        QString name = parts.name + parts.extension;
        if (parts.extension.isEmpty() && !defaultExtension_.isEmpty())
            name += u'.' + defaultExtension_;
        if (open_ && !webView_->Exists(name)) {
            MessageBox(Inserted(kFileNotFound, name));
            return true;
        }
        if (!open_ && cs::WebDocumentSegment(name.toStdU16String()).empty()) {
            MessageBox(Inserted(kNoWebDocumentName, name));
            return true;
        }
        SetFileNameText(name);
        webView_->accepted = true;
        dialog_->reject();
        return true;
    }
    SetFileNameText({});
    return true;
}

// --- Check box --------------------------------------------------------------------------------

void CSVaultpick::SetCheckBoxChecked(bool checked)
{
    checkChecked_ = checked;
    if (checkBox_)
        checkBox_->setChecked(checked);
}

void CSVaultpick::OnCheckBoxClicked()
{
    checkChecked_ = checkBox_->isChecked();
}

void CSVaultpick::LayoutCheckBox(bool /*firstTime*/)
{
    if (!checkBox_ || !checkMoved_)
        return;
    auto* grid = qobject_cast<QGridLayout*>(dialog_->layout());
    QWidget* combo = uilib::FindControl(dialog_, kFileTypeCombo);
    const bool shown = checkVisible_ && !checkCaption_.isEmpty();
    bool below = false;
    if (shown && combo && grid && grid->indexOf(combo) >= 0) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(combo), &row, &column, &rows, &columns);
        // Under the combo while it shows; in its place while a page hides it.
        below = IsFileTypeComboShown();
        grid->addWidget(checkBox_, below ? row + 1 : row, column);
    }
    // A hidden check box takes no room: its row goes to the list.
    checkBox_->setVisible(shown);
    // The dialog's layout moves what stands below the check box's row and gives the list the
    // row of a hidden check box, the first time as every later time.
    checkBelowCombo_ = below;
    checkBox_->setText(checkCaption_);
    checkBox_->setChecked(checkChecked_);
    checkBox_->setEnabled(!checkDisabled_);
}

// --- Run and results --------------------------------------------------------------------------

int CSVaultpick::DoModal()
{
    QFileDialog* dialog = SystemDialog();
    const int result = dialog->exec() == QDialog::Accepted ? kOk : kCancel;
    if (readOnlyBox_)
        flags_ = readOnlyBox_->isChecked() ? flags_ | OFN_READONLY : flags_ & ~OFN_READONLY;
    if (viewMode_ == WebFoldersView && webView_ && webView_->accepted) {
        webView_->accepted = false;
        return kOk;
    }
    return result;
}

QString CSVaultpick::FileNameText() const
{
    auto* box = dialog_ ? qobject_cast<QLineEdit*>(uilib::FindControl(dialog_, kFileNameBox)) : nullptr;
    return box ? box->text() : QString();
}

void CSVaultpick::SetFileNameText(const QString& text)
{
    listedChoice_.clear();
    if (auto* box = qobject_cast<QLineEdit*>(uilib::FindControl(dialog_, kFileNameBox)))
        box->setText(text);
}

void CSVaultpick::ChooseListedItem(const WebListFolder::Item& item)
{
    SetFileNameText(item.name);
    listedChoice_ = item.name;
    // The box may not show the name as it is (a line break shows as a blank).
    listedText_ = FileNameText();
}

bool CSVaultpick::HoldsListedChoice() const
{
    return !listedChoice_.isEmpty() && FileNameText() == listedText_;
}

QString CSVaultpick::CurrentPath() const
{
    // The item under the cursor in the list, else the name typed in the current folder. (The
    // cursor moves before the selection follows it, so the selection may still be the
    // previous item's.) A list place's entry is its full path in the box.
    if (listPlace_)
        return FileNameText();
    if (auto* list = dialog_->findChild<QListView*>(QStringLiteral("listView"));
        list && list->selectionModel())
        if (const QModelIndex current = list->selectionModel()->currentIndex(); current.isValid())
            return current.data(QFileSystemModel::FilePathRole).toString();
    const QString typed = FileNameText();
    return typed.isEmpty() ? QString() : dialog_->directory().absoluteFilePath(typed);
}

QString CSVaultpick::GetPathName() const
{
    if (viewMode_ == WebFoldersView && webView_) {
        // A listed document by the server's own address; another name (a document to be
        // saved) as one segment in the current folder.
        const QString name = HoldsListedChoice() ? listedChoice_ : FileNameText();
        if (const WebListFolder::Item* item = webView_->List()->ItemNamed(name); item && !item->folder)
            return item->address;
        return webView_->CurrentAddress() +
               QString::fromStdString(cs::WebDocumentSegment(name.toStdU16String()));
    }
    if (!dialog_)
        return initialFileName_;
    const QStringList selected = dialog_->selectedFiles();
    return selected.isEmpty() ? QString() : selected.first();
}

QString CSVaultpick::GetFileName() const
{
    // A name chosen from the Web list is the listed name, as it is.
    if (viewMode_ == WebFoldersView && HoldsListedChoice())
        return listedChoice_;
    if (viewMode_ != ShellView)
        return FileNameText();
    if (!dialog_)
        return QFileInfo(initialFileName_).fileName();
    const QStringList selected = dialog_->selectedFiles();
    return selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName().left(260);
}

QString CSVaultpick::GetFolderPath() const
{
    return dialog_ ? dialog_->directory().absolutePath() : QFileInfo(initialFileName_).absolutePath();
}

int CSVaultpick::MessageBox(const QString& text) const
{
    return forms::MsgBox(text, forms::msg::Exclamation, Text(open_ ? kOpenTitle : kSaveAsTitle));
}
