/*
 * Reads and writes the bound box's Text directly; nothing is kept here.
 */
#include "drawing/MessageLine.h"

#include "forms/control.h"

void TextBoxMessageLine::setText(const QString& text)
{
    box_.SetText(text);
}

QString TextBoxMessageLine::text() const
{
    return box_.Text();
}
