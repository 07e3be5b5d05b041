/*
 * Builds both print dialogs from Qt widgets in one constructor that branches on the template id:
 * 4099 adds paper, source, orientation, No Printer and Reset, and other ids add copies and
 * collate. The starting queue and paper come from the current printer and its device mode, else
 * from the system's default queue. lastPaper_ carries the paper choice across rebuilds of the
 * paper list, on a printer change or a No Printer toggle, so it survives when the new list offers
 * it. ChosenPrinter turns the widgets' state into a Printer object and a new device mode.
 */
#include "printing/print_dialogs.h"

#include "uilib/control_id.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cs
{
// The order of the No Printer paper list; Letter (1) is the fallback noPrinterClicked picks.
const NamedPaper DisplayPapers[5] = {{9, "A4"}, {11, "A5"}, {13, "B5"}, {5, "Legal"}, {1, "Letter"}};

namespace
{
// Tags the widget with its template id and returns it, so creating and tagging fit in one
// expression.
template <class W> W* Control(W* widget, int id)
{
    uilib::SetControlId(widget, id);
    return widget;
}
} // namespace

// Any id other than LandscapeIcon draws the portrait page: 19×28 upright, or 28×19 on its side,
// inside 32×32 pixels, with a bold "A".
QPixmap OrientationIcon(int id)
{
    const bool landscape = id == LandscapeIcon;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QRect page = landscape ? QRect(2, 7, 28, 19) : QRect(7, 2, 19, 28);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(page);
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(page, Qt::AlignCenter, QStringLiteral("A"));
    return pixmap;
}

PrintDialogBase::PrintDialogBase(int templateId, const Printer* current, QWidget* parent)
    : QDialog(parent), templateId_(templateId)
{
    // PrintSetupDialog passes 4099; PrintDocumentDialog passes 4098 and takes the else branch.
    const bool setup = templateId == 4099;
    setWindowTitle(setup ? tr("Print Setup") : tr("Print"));
    auto* layout = new QVBoxLayout(this);

    auto* printerGroup = new QGroupBox(tr("Printer"), this);
    auto* printerRow = new QHBoxLayout(printerGroup);
    printers_ = Control(new QComboBox(printerGroup), control::PrinterName);
    properties_ = Control(new QPushButton(tr("&Properties"), printerGroup), control::Properties);
    auto* nameLabel = new QLabel(tr("&Name:"), printerGroup);
    nameLabel->setBuddy(printers_);
    printerRow->addWidget(nameLabel);
    printerRow->addWidget(printers_, 1);
    printerRow->addWidget(properties_);
    layout->addWidget(printerGroup);
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    // Each item's data is its name, so findData selects by name. A wanted queue that is not listed
    // leaves the first queue selected.
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        printers_->addItem(name, name);
    QString wanted = defaultName;
    std::optional<DevMode> mode;
    if (current) {
        mode = current->devMode;
        if (const auto* named = dynamic_cast<const SpecificPrinter*>(current);
            named && !named->deviceName.empty())
            wanted = QString::fromStdU16String(named->deviceName);
    }
    if (const int at = printers_->findData(wanted); at >= 0)
        printers_->setCurrentIndex(at);
    // The paper comes from the device mode when DM_PAPERSIZE is flagged, else from the queue's
    // default size (at least 1); with no printer info it stays 1.
    if (mode && ((*mode)->dmFields & DM_PAPERSIZE))
        lastPaper_ = (*mode)->dmPaperSize;
    else if (const QPrinterInfo info = QPrinterInfo::printerInfo(printers_->currentText()); !info.isNull())
        lastPaper_ = std::max(1, info.defaultPageSize().windowsId());

    if (setup) {
        auto* paperGroup = new QGroupBox(tr("Paper"), this);
        auto* paperForm = new QFormLayout(paperGroup);
        papers_ = Control(new QComboBox(paperGroup), control::PaperSize);
        sources_ = Control(new QComboBox(paperGroup), control::PaperSource);
        sources_->addItem(tr("Automatically Select"));
        sources_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        paperForm->addRow(tr("Si&ze:"), papers_);
        paperForm->addRow(tr("&Source:"), sources_);
        auto* orientationGroup = new QGroupBox(tr("Orientation"), this);
        auto* orientationRow = new QHBoxLayout(orientationGroup);
        picture_ = Control(new QLabel(orientationGroup), control::OrientationPicture);
        portrait_ = Control(new QRadioButton(tr("P&ortrait"), orientationGroup), control::Portrait);
        landscape_ = Control(new QRadioButton(tr("L&andscape"), orientationGroup), control::Landscape);
        auto* radios = new QVBoxLayout;
        radios->addWidget(portrait_);
        radios->addWidget(landscape_);
        orientationRow->addWidget(picture_);
        orientationRow->addLayout(radios);
        auto* row = new QHBoxLayout;
        row->addWidget(paperGroup, 1);
        row->addWidget(orientationGroup);
        layout->addLayout(row);
        // Landscape only when the orientation field is flagged and holds landscape; anything else
        // is portrait.
        const bool isLandscape =
            mode && ((*mode)->dmFields & DM_ORIENTATION) && (*mode)->dmOrientation == DMORIENT_LANDSCAPE;
        (isLandscape ? landscape_ : portrait_)->setChecked(true);
        connect(portrait_, &QRadioButton::toggled, this, [this] { orientationChanged(); });
        connect(landscape_, &QRadioButton::toggled, this, [this] { orientationChanged(); });
        // Called once by hand, because the setChecked above ran before the signals were connected.
        orientationChanged();

        noPrinterBox_ = Control(new QCheckBox(tr("No Prin&ter"), this), control::NoPrinter);
        auto* reset = Control(new QPushButton(tr("&Reset to Default"), this), control::ResetToDefault);
        auto* extra = new QHBoxLayout;
        extra->addWidget(noPrinterBox_);
        extra->addStretch(1);
        extra->addWidget(reset);
        layout->addLayout(extra);
        connect(noPrinterBox_, &QCheckBox::clicked, this, [this](bool ticked) { noPrinterClicked(ticked); });
        connect(reset, &QPushButton::clicked, this, [this] {
            reset_ = true;
            // The flag is set at once, but the command is queued and reaches commands_ only when
            // the event loop runs.
            QMetaObject::invokeMethod(
                this, [this] { OnCommand(ResetCommand); }, Qt::QueuedConnection);
        });
        // Follows the user's picks; fillPapers and noPrinterClicked block signals while
        // rebuilding, so clearing the list never overwrites lastPaper_.
        connect(papers_, &QComboBox::currentIndexChanged, this, [this] {
            if (papers_->currentIndex() >= 0)
                lastPaper_ = papers_->currentData().toInt();
        });
        fillPapers();
        if (current && !current->IsRealPrinter()) {
            // setChecked does not emit clicked, so the handler is called directly to swap in
            // DisplayPapers.
            noPrinterBox_->setChecked(true);
            noPrinterClicked(true);
        }
    } else {
        auto* copiesRow = new QHBoxLayout;
        copies_ = Control(new QSpinBox(this), control::Copies);
        // The spin box starts at 1, since setting the range lifts its initial 0 to the minimum.
        copies_->setRange(1, 9999);
        collateBox_ = Control(new QCheckBox(tr("Collate Cop&ies"), this), control::Collate);
        auto* copiesLabel = new QLabel(tr("Number of &copies:"), this);
        copiesLabel->setBuddy(copies_);
        copiesRow->addWidget(copiesLabel);
        copiesRow->addWidget(copies_);
        copiesRow->addWidget(collateBox_);
        layout->addLayout(copiesRow);
        // collate_ changes only on a user click; the device mode does not seed it.
        connect(collateBox_, &QCheckBox::clicked, this, [this](bool ticked) { collate_ = ticked; });
    }
    // Also connected in the print dialog, where fillPapers returns at once because papers_ is
    // null.
    connect(printers_, &QComboBox::currentIndexChanged, this, [this] { fillPapers(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void PrintDialogBase::OnCommand(int id)
{
    commands_.push_back(id);
}

int PrintDialogBase::selectedPaper() const
{
    // Without a list or a selection, the last paper recorded.
    return papers_ && papers_->currentIndex() >= 0 ? papers_->currentData().toInt() : lastPaper_;
}

void PrintDialogBase::fillPapers()
{
    // Skipped while No Printer is ticked, because the list then holds DisplayPapers.
    if (!papers_ || noPrinter_)
        return;
    const int keep = lastPaper_;
    const QSignalBlocker quiet(papers_);
    papers_->clear();
    const QPrinterInfo info = QPrinterInfo::printerInfo(printers_->currentText());
    // Sizes without a paper code (windowsId 0) are left out.
    for (const QPageSize& size : info.supportedPageSizes())
        if (size.windowsId() > 0)
            papers_->addItem(size.name(), size.windowsId());
    // Keeps the last paper when offered, else the queue's default, else the first entry. Signals
    // are blocked, so lastPaper_ keeps its old value even when another paper is shown.
    int at = papers_->findData(keep);
    if (at < 0)
        at = papers_->findData(std::max(1, info.defaultPageSize().windowsId()));
    papers_->setCurrentIndex(std::max(0, at));
}

void PrintDialogBase::noPrinterClicked(bool ticked)
{
    noPrinter_ = ticked;
    // Ticking disables the printer, properties and source controls; the paper and orientation
    // controls stay enabled either way.
    for (QWidget* w : std::initializer_list<QWidget*>{printers_, properties_, sources_})
        if (w)
            w->setEnabled(!ticked);
    for (QWidget* w : std::initializer_list<QWidget*>{papers_, portrait_, landscape_})
        if (w)
            w->setEnabled(true);
    if (!ticked) {
        // As if the printer list changed: the printer's own papers again.
        fillPapers();
        return;
    }
    const int keep = lastPaper_;
    const QSignalBlocker quiet(papers_);
    papers_->clear();
    for (const NamedPaper& paper : DisplayPapers)
        papers_->addItem(QString::fromLatin1(paper.name), paper.code);
    // With lastPaper_ at 8, which is not listed, Letter (1) is selected and lastPaper_ becomes 1,
    // so unticking later looks for Letter.
    int at = papers_->findData(keep);
    if (at < 0)
        at = papers_->findData(1);
    papers_->setCurrentIndex(at);
    lastPaper_ = papers_->currentData().toInt();
}

void PrintDialogBase::orientationChanged()
{
    const int icon = landscape_ && landscape_->isChecked() ? LandscapeIcon : PortraitIcon;
    picture_->setPixmap(OrientationIcon(icon));
    // Records which icon is shown, so it can be read without comparing pixmaps.
    picture_->setProperty("iconId", icon);
}

std::unique_ptr<Printer> PrintDialogBase::ChosenPrinter() const
{
    std::unique_ptr<Printer> printer;
    const QString name = printers_->currentText();
    // An empty name, as when no queues exist, also gives an UnPrinter.
    if (noPrinter_ || name.isEmpty()) {
        printer = std::make_unique<UnPrinter>();
    } else if (name == QPrinterInfo::defaultPrinterName()) {
        printer = std::make_unique<DefaultPrinter>();
    } else {
        auto named = std::make_unique<SpecificPrinter>();
        named->deviceName = name.toStdU16String();
        named->Verify();
        printer = std::move(named);
    }
    // A new zeroed mode that holds only what the dialog shows.
    DevMode mode;
    mode->dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    mode->dmPaperSize = SHORT(selectedPaper());
    // In the print dialog landscape_ is null, so the mode is always portrait.
    mode->dmOrientation = landscape_ && landscape_->isChecked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    if (copies_) {
        // Copies and collate are set only in the print dialog, where the spin range keeps the copy
        // count at 1 or more.
        mode->dmFields |= DM_COPIES | DM_COLLATE;
        mode->dmCopies = SHORT(copies_->value());
        mode->dmCollate = collate_ ? 1 : 0;
    }
    printer->SetDevMode(&mode);
    return printer;
}

int PrintDocumentDialog::CopyCount() const
{
    // 1 when the dialog has no copies control.
    return copies_ ? copies_->value() : 1;
}
} // namespace cs
