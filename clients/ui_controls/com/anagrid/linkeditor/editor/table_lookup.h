#pragma once
// Finds the link editor's table window by a table's id or by the id of one of its fields
// without reading every table's ids for every question: opening a schema asks once per link
// end, and a schema may have thousands of tables.
//
// The ids belong to the model's objects and may change without the editor hearing of it, so
// what the index says is only a hint: a window it names is asked again (its table's id, its
// field collection's own search), and an id it does not know is looked for window by window,
// in list order, as the editor always did.
#include "table_window.h"

#include "com/ptr.h"

#include <QPointer>

#include <string>
#include <unordered_map>
#include <vector>

namespace linkeditor
{

class TableLookup
{
  public:
    using Windows = std::vector<QPointer<TableWindow>>;

    // The ids are read inside the caller's guard; after each answer the walk asks `host`
    // whether it may go on, and finds nothing once it may not. The client's answers may change
    // the editor's list of windows: the walk goes over a copy.

    // A window was appended to the list: its ids join the index, if there is one.
    void Appended(const LinkModelCallOut& model, const TableWindowHost& host, TableWindow* window);
    // Windows were removed or the list was changed otherwise: the index is read again when asked.
    void Forget();

    // The first window whose table has exactly the id.
    TableWindow* ByTableId(const LinkModelCallOut& model, const TableWindowHost& host, const Windows& windows,
                           BSTR id);
    // The first window whose field collection finds the field id.
    TableWindow* ByFieldId(const LinkModelCallOut& model, const TableWindowHost& host, const Windows& windows,
                           BSTR id);

  private:
    void Build(const LinkModelCallOut& model, const TableWindowHost& host, const Windows& windows);

    std::unordered_map<std::u16string, QPointer<TableWindow>> tables_;
    std::unordered_map<std::u16string, QPointer<TableWindow>> fields_;
    bool built_ = false;
};

} // namespace linkeditor
