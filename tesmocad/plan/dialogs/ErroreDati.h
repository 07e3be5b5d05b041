// A database failure told to the user in a message box titled with the program's title: the
// error names the database or the statement.
#pragma once

#include <exception>

void mostraErroreDati(const std::exception& error, int style);
