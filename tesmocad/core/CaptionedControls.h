// Labels and command buttons as the windows lay them out: each shows its text in the language of
// the design and carries the key under which the translation service finds its translation (a
// label in DataField, a button in Tag), at the height every window gives it.
#pragma once

#include <QString>

namespace forms
{
class Control;
class Form;
} // namespace forms

// Adds the label `name`(`index`) showing `text`, translated by `key`; 285 twips high.
forms::Control& addCaptionLabel(forms::Form& form, const QString& name, int index, const QString& text,
                                const char* key, double left, double top, double width);

// Adds the command button `name`(`index`) captioned `caption`, translated by `key`; 435 twips high.
forms::Control& addCommandButton(forms::Form& form, const QString& name, int index, const QString& caption,
                                 const char* key, double left, double top, double width);
