#include "remove_table_undo.h"

namespace linkeditor {

void OfferRemoveTableUndo(CLinkEditor&, IUnknown*, IVLTable*, const QRect&) {}

} // namespace linkeditor
