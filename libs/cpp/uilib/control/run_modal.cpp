/*
 * Runs message boxes over a control's window through RunModal, so a window ended while the box is
 * up stops the command.
 */
#include "uilib/control/run_modal.h"

#include "forms/dialogs.h"
#include "ruzo_zedu/lib/error_layer.h"

namespace uilib
{

const QWidget* ControlWindowOf(const QWidget* owner)
{
    // The walk goes up through the parents and stops at the first widget that holds a control.
    for (const QWidget* at = owner; at; at = at->parentWidget())
        if (CallOut::HasControl(*at))
            return at;
    return owner;
}

std::optional<int> RunMessageBox(const QWidget* owner, const QString& prompt, int style, const QString& title)
{
    return RunModal(owner, [&] { return forms::MsgBox(prompt, style, title); });
}

bool RunErrorMessageBox(const QWidget* owner, const char16_t* caption, const _com_error& error)
{
    // The result is true unless RunModal returned nothing.
    return RunModal(owner,
                    [&] {
                        ShowErrorMessageBox(const_cast<QWidget*>(owner), caption, error);
                        return true;
                    })
        .has_value();
}

} // namespace uilib
