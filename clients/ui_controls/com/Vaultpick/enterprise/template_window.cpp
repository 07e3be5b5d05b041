/*
 * Helpers for Qt windows built from dialog templates: converting dialog units to pixels, placing
 * controls with their ids, loading resource strings, and reading a widget's text according to its
 * type.
 */
#include "template_window.h"

#include "cs/cs_text.h"
#include "uilib/control_id.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace vaultpick
{

QRect DialogUnitsToPixels(const QWidget* window, const QRect& units)
{
    const QFontMetrics metrics(window->font());
    const int baseX = metrics.averageCharWidth();
    const int baseY = metrics.height();
    // Integer division truncates; for example, with an average width of 7 and a height of 16,
    // units (8, 16, 40, 14) become (14, 32, 70, 28).
    return {units.x() * baseX / 4, units.y() * baseY / 8, units.width() * baseX / 4,
            units.height() * baseY / 8};
}

void Place(QWidget* window, QWidget* control, int id, const QRect& units)
{
    // Id 0 leaves the control's id as it was.
    if (id != 0)
        uilib::SetControlId(control, id);
    control->setGeometry(DialogUnitsToPixels(window, units));
}

QString ResourceText(UINT id)
{
    return QString::fromStdU16String(cs::LoadCodeText(id));
}

bool GetWindowTextAsString(const QWidget* window, std::u16string& text)
{
    text.clear();
    if (!window)
        return false;
    QString read;
    // Checked from specific widget types to general ones; any other widget gives its window title.
    if (auto* edit = qobject_cast<const QLineEdit*>(window))
        read = edit->text();
    else if (auto* combo = qobject_cast<const QComboBox*>(window))
        read = combo->currentText();
    else if (auto* button = qobject_cast<const QAbstractButton*>(window))
        read = button->text();
    else if (auto* label = qobject_cast<const QLabel*>(window))
        read = label->text();
    else
        read = window->windowTitle();
    text = read.toStdU16String();
    // Returns false also when the widget's text is empty.
    return !text.empty();
}

} // namespace vaultpick
