// The plant dialogs have a fixed border: a title and a close box, no minimise or maximise box,
// and the size they were designed with.
#pragma once

namespace forms
{
class Form;
}

void bordoFisso(forms::Form& form);
