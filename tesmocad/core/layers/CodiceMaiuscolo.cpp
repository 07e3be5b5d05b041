/*
 * Gives a forms text box a validator that upper-cases its whole text on every check.
 */
#include "core/layers/CodiceMaiuscolo.h"

#include "forms/control.h"

#include <QLineEdit>
#include <QValidator>

namespace
{

class Maiuscolo : public QValidator
{
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Always returns Acceptable, so no input is refused, only rewritten.
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

void codiceMaiuscolo(forms::Control& box)
{
    auto* edit = static_cast<QLineEdit*>(box.widget());
    edit->setValidator(new Maiuscolo(edit));
}
