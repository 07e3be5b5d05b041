// The value-grid control's texts from the module's string resources (the satellite's
// when one is in use): the tooltips of its commands, the record counter's two forms, the
// caption of its error boxes, the busy refusal and the field-content window's texts.
#pragma once

#include "com/types.h"

#include <QString>

#include <optional>

namespace valuegridcontrol
{

// String resource ids.
enum ValueGridStringId : UINT {
    IDS_GOTO_FIRST_RECORD = 250,
    IDS_GOTO_PREVIOUS_RECORD = 251,
    IDS_GOTO_NEXT_RECORD = 252,
    IDS_GOTO_LAST_RECORD = 254,
    IDS_FIELD_CONTENT_CAPTION = 264,
    IDS_FIELD_CONTENT_CLOSE = 265,
    IDS_ERROR_MESSAGE = 501,
    IDS_TOO_MANY_ROWS_FOR_SHEET = 504,
    IDS_NOTHING_SELECTED_TO_COPY = 505,
    IDS_CONTROL_BUSY = 533,
    IDS_READING_RECORDS = 535,
    IDS_COPYING_RECORDS = 536,
    IDS_CANCEL = 537,
    IDS_COPY_STOPPED = 538,
    IDS_COPY = 32778,
    IDS_COPY_TO_EXCEL = 32779,
    IDS_REFRESH = 32780,
    IDS_GOTO_SELECTED_RECORD = 32781,
    IDS_SELECT_ALL = 32791,
    IDS_RECORD_FINAL = 32999,
    IDS_RECORD_MORE = 33000,
};

// The module's string, or nothing when it is missing.
std::optional<QString> LoadText(UINT id);
// A tooltip: the part after the first line feed when there is one, at most 79 characters.
QString TooltipText(const QString& resource);
// The counter's text: the final or the open form with the record number and the count put
// in; nothing when the form cannot be loaded.
std::optional<QString> RecordCounterText(LONG number, LONG count, bool final);

} // namespace valuegridcontrol
