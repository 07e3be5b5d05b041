// Texts and values of a control: tool tip, caption, text, check state and scroll position.
#include "control.h"

#include "control_widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>

namespace forms
{

using detail::fail;
using detail::hasCaption;

QString Control::ToolTipText() const
{
    return toolTip_;
}

void Control::SetToolTipText(const QString& text)
{
    // The text is stored even when there is no widget or action yet, so adoptWidget can apply it
    // later.
    toolTip_ = text;
    if (widget_)
        widget_->setToolTip(text);
    if (action_)
        action_->setToolTip(text);
}

QString Control::Caption() const
{
    if (!hasCaption(kind_))
        fail(*this, "Caption");
    return caption_;
}

void Control::SetCaption(const QString& text)
{
    if (!hasCaption(kind_))
        fail(*this, "Caption");
    caption_ = text;
    if (action_) {
        // A menu item captioned "-" is a separator line; styles draw a separator's text, so
        // it has none.
        const bool separator = text == QLatin1String("-");
        action_->setSeparator(separator);
        action_->setText(separator ? QString() : text);
        // The submenu's title gets the caption as given.
        if (submenu_)
            submenu_->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget_)) {
        // Labels, buttons and frames are told apart by widget type; caption_ is stored in every
        // case.
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget_)) {
        button->setText(text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget_)) {
        frame->setTitle(text);
    }
}

QString Control::Text() const
{
    switch (kind_) {
    case ControlKind::TextBox:
        // After SetMultiLine the text box is a QPlainTextEdit.
        if (auto* lines = qobject_cast<QPlainTextEdit*>(widget_))
            return lines->toPlainText();
        return static_cast<QLineEdit*>(widget_)->text();
    case ControlKind::ComboBox:
        // For an editable combo this is the typed text; otherwise it is the selected entry's text.
        return static_cast<QComboBox*>(widget_)->currentText();
    case ControlKind::ListBox: {
        QListWidgetItem* item = static_cast<QListWidget*>(widget_)->currentItem();
        return item ? item->text() : QString();
    }
    case ControlKind::Grid: {
        QTableWidgetItem* item = static_cast<QTableWidget*>(widget_)->currentItem();
        return item ? item->text() : QString();
    }
    default:
        fail(*this, "Text");
    }
}

void Control::SetText(const QString& text)
{
    switch (kind_) {
    case ControlKind::TextBox:
        if (auto* lines = qobject_cast<QPlainTextEdit*>(widget_)) {
            // Comparing first avoids setPlainText's textChanged, and with it a Change, when the
            // text is the same.
            if (lines->toPlainText() != text)
                lines->setPlainText(text);
            return;
        }
        static_cast<QLineEdit*>(widget_)->setText(text);
        return;
    case ControlKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget_);
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
        return;
    }
    case ControlKind::ListBox: {
        auto* list = static_cast<QListWidget*>(widget_);
        const auto found = list->findItems(text, Qt::MatchFixedString);
        // With no match, no item is current.
        list->setCurrentItem(found.isEmpty() ? nullptr : found.front());
        return;
    }
    case ControlKind::Grid: {
        auto* grid = static_cast<QTableWidget*>(widget_);
        // The row or column is -1 when no cell is current.
        if (grid->currentRow() < 0 || grid->currentColumn() < 0)
            throw PropertyError(QStringLiteral("%1 has no current cell").arg(name_).toStdString());
        // The new item replaces the one in the current cell, and the table takes ownership of it.
        grid->setItem(grid->currentRow(), grid->currentColumn(), new QTableWidgetItem(text));
        return;
    }
    default:
        fail(*this, "Text");
    }
}

int Control::Value() const
{
    // The kind check leaves out a command button, whose QPushButton is also a QAbstractButton but
    // has no Value.
    if (auto* button = qobject_cast<QAbstractButton*>(widget_);
        button && (kind_ == ControlKind::CheckBox || kind_ == ControlKind::OptionButton))
        return button->isChecked() ? 1 : 0;
    if (auto* bar = qobject_cast<QScrollBar*>(widget_))
        return bar->value();
    fail(*this, "Value");
}

void Control::SetValue(int value)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget_);
        button && (kind_ == ControlKind::CheckBox || kind_ == ControlKind::OptionButton)) {
        // An exclusive option cannot be cleared by Qt on its own; the program may clear it.
        const bool exclusive = button->autoExclusive();
        // Clearing a checked option: exclusive is switched off, the option is unchecked, and
        // exclusive is put back; setting 1 stays exclusive, so Qt unchecks the other options.
        button->setAutoExclusive(exclusive && value != 0);
        button->setChecked(value != 0);
        button->setAutoExclusive(exclusive);
        return;
    }
    if (auto* bar = qobject_cast<QScrollBar*>(widget_)) {
        // QScrollBar keeps the value within its minimum and maximum.
        bar->setValue(value);
        return;
    }
    fail(*this, "Value");
}

} // namespace forms
