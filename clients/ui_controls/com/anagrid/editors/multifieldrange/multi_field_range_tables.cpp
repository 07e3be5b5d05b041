/*
 * Dispatch tables that describe, for each interface, its member names, dispatch ids, kinds and
 * parameter shapes. Only the editor's own members carry thunks into its vtable. The model and item
 * tables describe names and parameters alone. A property's get and put share one name and id, and
 * the member kind tells them apart.
 */
#include "multi_field_range_contract.h"

#include "com/dispatch_shapes.h"

using namespace com::dispatch;

namespace multifieldrange
{
namespace
{

// Each entry maps a dispatch call to the matching IMultiFieldRangeEditor method. Model and
// CurrentTabIndex each have a get entry and a put entry under the same id.
constexpr Member editorMembers[] = {
    {u"Window", -515, PropGet, shapes::get<VT_I4>, ThunkOf<&IMultiFieldRangeEditor::get_Window>},
    {u"Model", 1, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&IMultiFieldRangeEditor::get_Model>},
    {u"Model", 1, PropPut, shapes::put<VT_UNKNOWN>, ThunkOf<&IMultiFieldRangeEditor::put_Model>},
    {u"FieldRangeEditor", 2, PropGet, shapes::get<VT_UNKNOWN>,
     ThunkOf<&IMultiFieldRangeEditor::get_FieldRangeEditor>},
    {u"TabCount", 3, PropGet, shapes::get<VT_I4>, ThunkOf<&IMultiFieldRangeEditor::get_TabCount>},
    {u"CurrentTabIndex", 4, PropGet, shapes::get<VT_I4>,
     ThunkOf<&IMultiFieldRangeEditor::get_CurrentTabIndex>},
    {u"CurrentTabIndex", 4, PropPut, shapes::put<VT_I4>,
     ThunkOf<&IMultiFieldRangeEditor::put_CurrentTabIndex>},
    {u"Accept", 10, Method, shapes::none, ThunkOf<&IMultiFieldRangeEditor::Accept>},
};

// An index is passed in. Results come back as an out value marked retval, so callers through
// dispatch receive it as the call's return.
constexpr Param itemIndex[] = {{u"itemIdx", VT_I4, In}};
constexpr Param itemGet[] = {{u"itemIdx", VT_I4, In}, {u"ppItem", VT_DISPATCH, Out | Retval}};
constexpr Param nameGet[] = {{u"itemIdx", VT_I4, In}, {u"pbsItemName", VT_BSTR, Out | Retval}};
constexpr Param textOut[] = {{u"pName", VT_BSTR, Out | Retval}};

constexpr Member modelMembers[] = {
    {u"GetNumItems", 0, Method, shapes::get<VT_I4>, nullptr},
    {u"GetItem", 1, Method, itemGet, nullptr},
    {u"GetItemName", 2, Method, nameGet, nullptr},
};
// The base three members are repeated here with the same ids, so a name resolves the same way on
// either table. The editable members start at id 1000.
constexpr Member editableMembers[] = {
    {u"GetNumItems", 0, Method, shapes::get<VT_I4>, nullptr},
    {u"GetItem", 1, Method, itemGet, nullptr},
    {u"GetItemName", 2, Method, nameGet, nullptr},
    {u"IsItemEmpty", 1000, Method, itemIndex, nullptr},
    {u"NewItem", 1001, Method, shapes::none, nullptr},
    {u"RemoveItem", 1002, Method, itemIndex, nullptr},
};
// Item ids 0 and 1 are their own, separate from the model's ids.
constexpr Member itemMembers[] = {
    {u"GetName", 0, Method, textOut, nullptr},
    {u"GetFieldRangeEditorModel", 1, Method, shapes::get<VT_UNKNOWN>, nullptr},
};
} // namespace

const InterfaceTable multiFieldRangeEditorTable{IMultiFieldRangeEditor::iid, u"IMultiFieldRangeEditor",
                                                editorMembers};
const InterfaceTable multiModelTable{IMultiFREditorModel::iid, u"IMultiFREditorModel", modelMembers};
const InterfaceTable multiItemTable{IMultiFRItem::iid, u"IMultiFRItem", itemMembers};
const InterfaceTable editableMultiModelTable{IEditableMultiFREditorModel::iid, u"IEditableMultiFREditorModel",
                                             editableMembers};
} // namespace multifieldrange
