// The last-resort error report: shows an error and ends the program at once, saving
// nothing (used where going on could only make things worse).
#pragma once

#include <QString>

#include <functional>

// Reports an error by its number and description; 0 (no error) and 32755 (a dialog
// cancelled by the user) report nothing and the program goes on.
void MostraErrore(int number, const QString& description);

// How the program ends after a report; tests install their own.
void SetErrorTerminator(std::function<void()> terminate);
