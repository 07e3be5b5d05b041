// Code boxes (layer and project codes) show what is typed in upper case: each character
// reaches the box already upper-cased, also when it is pasted.
#pragma once

namespace forms
{
class Control;
}

// Makes the text box `box` upper-case what it receives.
void codiceMaiuscolo(forms::Control& box);
