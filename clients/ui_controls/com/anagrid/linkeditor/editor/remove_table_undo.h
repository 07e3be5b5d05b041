#pragma once
// The undo step a removed table leaves: performing it makes the editor place the next
// table the model adds at the removed table's rectangle. Restoring the table itself is the
// model's part.
#include "table_window_host.h"

#include "linkeditor/link_editor_interfaces.h"

#include <QRect>

namespace linkeditor
{

class CLinkEditor;

// Adds a "Remove Table." unit for the table to the undo manager (an IOleUndoManager); the
// table's id is read inside the caller's guard.
void OfferRemoveTableUndo(const LinkModelCallOut& model, CLinkEditor& editor, IUnknown* manager,
                          IVLTable* table, const QRect& content);

} // namespace linkeditor
