// The life of a control: creation by kind, its enabled and visible state, and the design
// values a reload of the window starts again from.
#include "control.h"

#include "control_widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QScrollBar>
#include <QTableWidget>

namespace forms
{

using detail::fail;
using detail::hasCaption;
using detail::hasFont;

Control::Control(Form& form, ControlKind kind, const QString& name, int index, Control* container)
    : form_(form), kind_(kind), name_(name), index_(index), container_(container)
{
    setObjectName(name);
    // Menu items go to createMenuItem and timers create nothing, so a timer's enabled state lives
    // only in timerEnabled_.
    if (kind == ControlKind::MenuItem)
        createMenuItem();
    else if (kind != ControlKind::Timer)
        createWidget();
}

Control::~Control() = default;

// --- State -----------------------------------------------------------------------------

bool Control::Enabled() const
{
    // Checked in this order: action, then timer flag, then widget; every other kind is expected to
    // have a widget.
    if (action_)
        return action_->isEnabled();
    if (kind_ == ControlKind::Timer)
        return timerEnabled_;
    // isEnabled also reports false when a parent widget is disabled.
    return widget_->isEnabled();
}

void Control::SetEnabled(bool enabled)
{
    if (action_)
        action_->setEnabled(enabled);
    else if (kind_ == ControlKind::Timer)
        timerEnabled_ = enabled;
    else
        widget_->setEnabled(enabled);
}

bool Control::Visible() const
{
    if (action_)
        return action_->isVisible();
    // A timer has no visibility, so reading or writing Visible on it fails.
    if (kind_ == ControlKind::Timer)
        fail(*this, "Visible");
    // isHidden rather than isVisible, so a control whose window is not shown yet still counts as
    // visible unless it was hidden itself.
    return !widget_->isHidden();
}

void Control::SetVisible(bool visible)
{
    if (action_)
        action_->setVisible(visible);
    else if (kind_ == ControlKind::Timer)
        fail(*this, "Visible");
    else
        widget_->setVisible(visible);
}

// --- Design state ----------------------------------------------------------------------

void Control::rememberDesign()
{
    Design d;
    d.left = left_, d.top = top_, d.width = width_, d.height = height_;
    d.x1 = x1_, d.y1 = y1_, d.x2 = x2_, d.y2 = y2_;
    d.caption = caption_, d.toolTip = toolTip_, d.tag = Tag, d.dataField = DataField;
    // These defaults remain for a timer, which has no font, palette or visibility.
    d.hasFont = false, d.enabled = true, d.visible = true, d.autoFill = false;
    if (widget_) {
        // The font is kept only when the kind has one, so restoreDesign leaves other kinds' fonts
        // alone.
        d.hasFont = hasFont(kind_);
        d.font = widget_->font();
        d.palette = widget_->palette();
        d.autoFill = widget_->autoFillBackground();
        // isHidden keeps the control's own hidden flag, not one inherited from a hidden parent.
        d.visible = !widget_->isHidden();
        d.enabled = widget_->isEnabled();
    } else if (action_) {
        d.visible = action_->isVisible();
        d.enabled = action_->isEnabled();
    } else {
        d.enabled = timerEnabled_;
    }
    // Only text boxes keep text here; rememberContent sets d.text again for combo boxes, to their
    // current text.
    if (kind_ == ControlKind::TextBox)
        d.text = Text();
    rememberContent(d);
    // Replaces any earlier snapshot, so a second call takes the design afresh.
    design_ = d;
}

void Control::restoreDesign()
{
    // Nothing to restore before the first rememberDesign.
    if (!design_)
        return;
    const Design& d = *design_;
    left_ = d.left, top_ = d.top, width_ = d.width, height_ = d.height;
    x1_ = d.x1, y1_ = d.y1, x2_ = d.x2, y2_ = d.y2;
    Tag = d.tag;
    DataField = d.dataField;
    // The setters are used instead of the fields so that the widget or action shows the restored
    // values.
    SetToolTipText(d.toolTip);
    if (hasCaption(kind_))
        SetCaption(d.caption);
    if (kind_ == ControlKind::TextBox)
        SetText(d.text);
    if (widget_) {
        if (d.hasFont)
            widget_->setFont(d.font);
        widget_->setPalette(d.palette);
        widget_->setAutoFillBackground(d.autoFill);
        widget_->setVisible(d.visible);
        widget_->setEnabled(d.enabled);
        // Called after the geometry fields above were reset, so the widget moves back to its
        // design position.
        applyGeometry();
    } else if (action_) {
        action_->setVisible(d.visible);
        action_->setEnabled(d.enabled);
    } else {
        timerEnabled_ = d.enabled;
    }
    restoreContent(d);
}

// A window unloaded and loaded again opens as designed: what the user chose or typed in
// it, and what its code put into its lists, does not survive the unload.
void Control::rememberContent(Design& d) const
{
    if (kind_ == ControlKind::Hosted)
        return; // another component's control keeps its own state
    // The action is checked first; the casts then take the first matching widget class, so check
    // boxes and option buttons both use the QAbstractButton branch.
    if (action_) {
        d.checked = action_->isChecked();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget_)) {
        d.checked = button->isChecked();
    } else if (auto* bar = qobject_cast<QScrollBar*>(widget_)) {
        d.value = bar->value();
    } else if (auto* combo = qobject_cast<QComboBox*>(widget_)) {
        for (int i = 0; i < combo->count(); ++i)
            d.entries.append({combo->itemText(i), combo->itemData(i)});
        d.current = combo->currentIndex();
        d.text = combo->currentText();
    } else if (auto* list = qobject_cast<QListWidget*>(widget_)) {
        for (int i = 0; i < list->count(); ++i)
            d.entries.append({list->item(i)->text(), list->item(i)->data(Qt::UserRole)});
        d.current = list->currentRow();
    } else if (auto* grid = qobject_cast<QTableWidget*>(widget_)) {
        d.rows = grid->rowCount();
        d.columns = grid->columnCount();
        for (int r = 0; r < d.rows; ++r)
            for (int c = 0; c < d.columns; ++c)
                d.cells.append(grid->item(r, c) ? grid->item(r, c)->text() : QString());
    }
}

void Control::restoreContent(const Design& d)
{
    if (kind_ == ControlKind::Hosted)
        return;
    if (action_) {
        action_->setChecked(d.checked);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget_)) {
        // A button that is not checkable has no check state to restore.
        if (!button->isCheckable())
            return;
        // An exclusive option is cleared with its group's exclusivity off for the moment.
        const bool exclusive = button->autoExclusive();
        // With checked false on an exclusive option, exclusivity is switched off, the option is
        // unchecked, and exclusivity is switched back on; with checked true it stays on, so the
        // other options in the group are unchecked.
        button->setAutoExclusive(exclusive && d.checked);
        button->setChecked(d.checked);
        button->setAutoExclusive(exclusive);
    } else if (auto* bar = qobject_cast<QScrollBar*>(widget_)) {
        bar->setValue(d.value);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget_)) {
        // The list is cleared first so that a repeated reload does not append the entries twice.
        combo->clear();
        for (const auto& [text, data] : d.entries)
            combo->addItem(text, data);
        combo->setCurrentIndex(d.current);
        if (combo->isEditable())
            combo->setEditText(d.text);
    } else if (auto* list = qobject_cast<QListWidget*>(widget_)) {
        list->clear();
        for (const auto& [text, data] : d.entries) {
            auto* item = new QListWidgetItem(text, list);
            // User data is set only when it is valid, so entries saved without data get none under
            // UserRole.
            if (data.isValid())
                item->setData(Qt::UserRole, data);
        }
        list->setCurrentRow(d.current);
    } else if (auto* grid = qobject_cast<QTableWidget*>(widget_)) {
        // clearContents removes the existing items first. Cells are indexed as r * columns + c, so
        // row 1, column 2 of a 3-column grid is cells[5].
        grid->clearContents();
        grid->setRowCount(d.rows);
        grid->setColumnCount(d.columns);
        for (int r = 0; r < d.rows; ++r)
            for (int c = 0; c < d.columns; ++c)
                if (const QString& text = d.cells[r * d.columns + c]; !text.isNull())
                    grid->setItem(r, c, new QTableWidgetItem(text));
    }
}

} // namespace forms
