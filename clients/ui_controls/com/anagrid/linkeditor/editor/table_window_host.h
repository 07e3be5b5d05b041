#pragma once
// What a table window asks of the editor it lives on: activation, redraws while it moves
// or scrolls, the bracket around a move or resize, keys it passes on, the events it raises
// and the state its list shows.
#include "com/ole.h"
#include "uilib/control/call_out.h"

#include <QFont>
#include <QIcon>
#include <QPoint>
#include <QRect>

struct ILinkEditorModel;
struct IVLImageListRenderer;

namespace linkeditor
{

// A call out to the editor's model, or to what the model handed out (its tables, fields,
// collections, links, the renderer): every read of them runs inside one, so that the editor
// and its windows stay while the client answers. A function that reads them takes it as a
// parameter, and after each answer asks the host whether the read may go on.
using LinkModelCallOut = uilib::ModelCallOut<ILinkEditorModel>;

class TableWindow;

class TableWindowHost
{
  public:
    virtual ~TableWindowHost() = default;
    // `window` becomes the active table; null deactivates every table.
    virtual void ActivateTable(TableWindow* window) = 0;
    // The links follow a table that moved, resized or scrolled its list.
    virtual void RedrawSurface() = 0;
    // A move or resize by the user: before it, at each step with the cursor (in the
    // editor's client coordinates) and the proposed rectangle, and after it.
    virtual void TableMoveStarting(TableWindow& window) = 0;
    // TableMoving may scroll the surface and answers the pixels it moved the content by.
    virtual QPoint TableMoving(TableWindow& window, QPoint cursor, QRect proposed) = 0;
    virtual void TableMoveEnded(TableWindow& window) = 0;
    // Tab, Shift+Tab and Delete pressed in a table's list.
    virtual void TableKey(int key, bool shift) = 0;
    virtual void RaiseDoubleClick(LONG context) = 0;
    virtual void RaiseContextMenu(QPoint screen, LONG context) = 0;
    // The left button moved over selected rows: a drag of those fields may start.
    virtual void StartFieldDrag(TableWindow& window) = 0;
    virtual QFont EditorFont() const = 0;
    virtual bool SortFields() const = 0;
    virtual IVLImageListRenderer* Renderer() const = 0;
    // The picture at `index` of the renderer's image list; a null icon when there is none.
    virtual QIcon FieldImage(const LinkModelCallOut& model, LONG index) const = 0;
    // Whether a read under `model` may go on after an answer of the client.
    virtual bool StillReading(const LinkModelCallOut& model) const = 0;
    // The window's list has just been made (the editor takes drops on it).
    virtual void ListMade(TableWindow& window) = 0;
};

} // namespace linkeditor
