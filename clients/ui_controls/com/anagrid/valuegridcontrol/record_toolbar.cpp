#include "record_toolbar.h"

#include "dialog_units.h"
#include "value_grid_texts.h"

#include "uilib/command_status.h"
#include "uilib/control_id.h"
#include "uilib/message_window.h"
#include "uilib/popup_menu.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>

#include <algorithm>

namespace valuegridcontrol
{
namespace
{
// Child, visible, transparent, flat, tooltips, no divider, adjustable, no resize.
constexpr DWORD kToolbarStyle = 0x50008964;
constexpr UINT kSyncCommand = 32781;
} // namespace

CSAValueGridToolBar::CSAValueGridToolBar(QWidget* parent, QWidget* commandTarget, HINSTANCE resources)
    : QWidget(parent), commandTarget_(commandTarget), resources_(resources), counter_(new QLabel(this))
{
    setObjectName(QStringLiteral("recordToolbar"));
    // A dialog paints its own face; the control's window under it paints nothing.
    setAutoFillBackground(true);
    const QFont font = DefaultGuiFont();
    setFont(font);
    resize(DialogUnitsToPixels(font, 0, 0, 100, 8).size());
    counter_->setObjectName(QStringLiteral("recordCounter"));
    uilib::SetControlId(counter_, kRecordCounterId);
    counter_->setGeometry(DialogUnitsToPixels(font, 0, 0, 99, 8));
    counter_->setText(RecordCounterText(1, 1, false).value_or(QStringLiteral("Record: 1/1+")));
}

CSAValueGridToolBar::~CSAValueGridToolBar() = default;

bool CSAValueGridToolBar::Create()
{
    QToolBar* bar =
        toolbar_.Create(this, QRect(), QStringLiteral("records"), kToolbarStyle, 0, kRecordToolbarId);
    if (!bar)
        return false;
    toolbar_.SetResourceInstance(resources_);
    toolbar_.LoadToolBar(kRecordToolbarId);
    bar->setFont(font());
    // The buttons' commands and tooltips belong to the control, not to this dialog.
    for (QAction* action : bar->actions()) {
        const int id = uilib::CommandId(action);
        if (id != 0)
            if (const std::optional<QString> tip = LoadText(UINT(id)))
                action->setToolTip(TooltipText(*tip));
    }
    QObject::connect(bar, &QToolBar::actionTriggered, this, [this](QAction* action) {
        if (commandTarget_)
            uilib::SendWindowMessage(commandTarget_, uilib::WM_COMMAND, uintptr_t(uilib::CommandId(action)),
                                     0);
    });
    const QSize button = toolbar_.ButtonSize();
    const QSize wanted = bar->sizeHint();
    const QSize size(std::max(wanted.width(), 1), std::max(wanted.height(), button.height()));
    bar->setGeometry(QRect(QPoint(0, 0), size));
    // Everything else of the dialog moves right of the toolbar.
    counter_->move(counter_->x() + size.width() + kToolbarSpacing, counter_->y());
    resize(width() + size.width(), std::max(height(), size.height()));
    toolbar_.HideButton(kSyncCommand, true);
    bar->show();
    placeChildren();
    return true;
}

void CSAValueGridToolBar::SetRecordText(const std::optional<QString>& text)
{
    if (text)
        counter_->setText(*text);
}

void CSAValueGridToolBar::UpdateButtons()
{
    if (toolbar_.Window() && commandTarget_)
        uilib::UpdateToolbarCommandStatusFromWindow(toolbar_.Window(), commandTarget_);
}

void CSAValueGridToolBar::ShowButton(UINT commandId, bool show)
{
    toolbar_.HideButton(commandId, !show);
    // A button shown or hidden changes the toolbar's width and so the counter's place.
    if (QToolBar* bar = toolbar_.Window()) {
        bar->resize(bar->sizeHint().width(), bar->height());
        placeChildren();
    }
}

void CSAValueGridToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

// Counter and toolbar centred in the height; the counter from the toolbar's right edge to
// the dialog's.
void CSAValueGridToolBar::placeChildren()
{
    const int clientHeight = height();
    int left = 0;
    if (QToolBar* bar = toolbar_.Window()) {
        bar->move(bar->x(), (clientHeight - bar->height()) / 2);
        left = bar->geometry().right() + 1;
    }
    const int counterHeight = counter_->height();
    counter_->setGeometry(left, (clientHeight - counterHeight) / 2, std::max(0, width() - left),
                          counterHeight);
    update();
}

} // namespace valuegridcontrol
