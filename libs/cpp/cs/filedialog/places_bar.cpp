/*
 * Builds a scroll area whose inner widget holds a column of checkable tool buttons that ends in a
 * stretch. AddButton puts each button before that stretch and records its command, item data and
 * pointer in buttons_, which the lookups, Check and CheckedCommand scan in order. A click does not
 * change a button's checked state: it is undone and passed to the clicked callback, so only Check
 * changes which button shows checked. The size hints add up the first kRoom buttons and widen for
 * the scroll bar past them.
 */
#include "filedialog/places_bar.h"

#include <algorithm>

#include "filedialog/dialog_ids.h"

#include "uilib/control_id.h"

#include <QPixmap>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

PlacesBar::PlacesBar(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("placesBar"));
    uilib::SetControlId(this, vaultpick_ids::kPlacesBar);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::StyledPanel);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    inner_ = new QWidget;
    // The bar's ground is the shadow colour, so the places stand apart from the list.
    inner_->setBackgroundRole(QPalette::Dark);
    inner_->setAutoFillBackground(true);
    column_ = new QVBoxLayout(inner_);
    column_->setContentsMargins(2, 2, 2, 2);
    column_->setSpacing(0);
    column_->addStretch(1);
    setWidget(inner_);
}

QToolButton* PlacesBar::AddButton(int command, const QIcon& icon, const QString& text, const QString& tooltip,
                                  int itemData)
{
    auto* button = new QToolButton(inner_);
    button->setObjectName(QStringLiteral("place%1").arg(command));
    uilib::SetControlId(button, command);
    // Every place at the same size, whatever sizes its icon comes in.
    QPixmap picture = icon.pixmap(QSize(32, 32));
    if (!picture.isNull() && picture.size() != QSize(32, 32))
        picture = picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    button->setIcon(picture.isNull() ? icon : QIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setText(text);
    button->setToolTip(tooltip);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Inserting at count() - 1 keeps the stretch last, so the buttons stack from the top; the
    // first button goes at index 0, before the lone stretch.
    column_->insertWidget(column_->count() - 1, button);
    buttons_.push_back({command, itemData, button});
    QObject::connect(button, &QToolButton::clicked, this, [this, command, button] {
        // The click's own toggle is undone: the button shows checked only as the dialog decides.
        button->setChecked(!button->isChecked());
        if (clicked)
            clicked(command);
    });
    // Asks the layout to read the size hints again, now that the new button needs room.
    updateGeometry();
    return button;
}

QSize PlacesBar::minimumSizeHint() const
{
    const QMargins margins = column_->contentsMargins();
    int width = 0, height = margins.top() + margins.bottom();
    // Width covers every button, height only the first kRoom; spacing is added between buttons,
    // not before the first. Three 60-pixel buttons with margins 2 and 2 give 184, plus twice the
    // frame width.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const QSize button = buttons_[i].button->sizeHint();
        width = std::max(width, button.width());
        if (i < size_t(kRoom))
            height += button.height() + column_->spacing() * (i > 0);
    }
    width += margins.left() + margins.right() + 2 * frameWidth();
    // Past the room the bar scrolls: its scroll bar must not cover the texts.
    if (buttons_.size() > size_t(kRoom))
        width += verticalScrollBar()->sizeHint().width();
    return {width, height + 2 * frameWidth()};
}

QSize PlacesBar::sizeHint() const
{
    // The preferred size is the minimum, so the bar asks for exactly the room it measured.
    return minimumSizeHint();
}

QToolButton* PlacesBar::Button(int command) const
{
    // On duplicate commands the first entry wins.
    for (const Entry& entry : buttons_)
        if (entry.command == command)
            return entry.button;
    return nullptr;
}

int PlacesBar::ItemData(int command) const
{
    for (const Entry& entry : buttons_)
        if (entry.command == command)
            return entry.itemData;
    // An unknown command also gives -1, the same value a page has.
    return -1;
}

std::vector<int> PlacesBar::Commands() const
{
    std::vector<int> commands;
    for (const Entry& entry : buttons_)
        commands.push_back(entry.command);
    return commands;
}

void PlacesBar::Check(int command)
{
    // A command matching no entry, such as 0, leaves every button unchecked; duplicate commands
    // would all be checked.
    for (const Entry& entry : buttons_)
        entry.button->setChecked(entry.command == command);
}

int PlacesBar::CheckedCommand() const
{
    for (const Entry& entry : buttons_)
        if (entry.button->isChecked())
            return entry.command;
    // The first checked button in insertion order; 0 when none is checked.
    return 0;
}
