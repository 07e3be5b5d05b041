#pragma once
// A link as the editor shows it: the model's link object and the two table windows it
// joins, with the rows it meets (-1 and -2 for the ends of a table link) and its arrows.
#include "table_window.h"

#include "linkeditor/diagram/link_path.h"

#include "com/ptr.h"

#include <QPointer>

namespace linkeditor
{

struct LinkRecord {
    CComPtr<IUnknown> link;
    QPointer<TableWindow> source;
    QPointer<TableWindow> target;
    int sourceRow = -1;
    int targetRow = -2;
    // The link's arrows as the model gave them when the link was read.
    linkdiagram::ArrowDirection direction = linkdiagram::ArrowDirection::OneWay;

    // Both table windows still stand.
    bool Drawable() const { return source && target; }
};

} // namespace linkeditor
