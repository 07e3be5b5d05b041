/*
 * Builds labels and command buttons with a caption, a translation key and a fixed height, and
 * returns each control for further setup.
 */
#include "core/CaptionedControls.h"

#include "forms/form.h"

namespace
{

constexpr double kLabelHeight = 285;
constexpr double kButtonHeight = 435;

} // namespace

forms::Control& addCaptionLabel(forms::Form& form, const QString& name, int index, const QString& text,
                                const char* key, double left, double top, double width)
{
    forms::Control& c = form.Add(forms::ControlKind::Label, name, index);
    c.SetCaption(text);
    // A label keeps its key in DataField and a button keeps it in Tag; the key is read as Latin-1.
    c.DataField = QString::fromLatin1(key);
    c.Move(left, top, width, kLabelHeight);
    return c;
}

forms::Control& addCommandButton(forms::Form& form, const QString& name, int index, const QString& caption,
                                 const char* key, double left, double top, double width)
{
    forms::Control& c = form.Add(forms::ControlKind::CommandButton, name, index);
    c.SetCaption(caption);
    c.Tag = QString::fromLatin1(key);
    c.Move(left, top, width, kButtonHeight);
    return c;
}
