/*
 * Type tables for the field-range editor's dual interface, the model a host hands it, and the
 * model's string collection. Each member gives its name, dispatch id, kind, parameter shape and,
 * for the editor's own members only, a thunk to the method that serves it. A property's get and
 * put share one name and id and differ only in kind and shape.
 */
#include "field_range_contract.h"

#include "com/dispatch_shapes.h"

using namespace com::dispatch;

namespace fieldrange
{
namespace
{
// Accept's two flags in order: show a refusal in a message box, then put the focus on the refused
// control.
constexpr Param acceptParams[] = {{u"notifyError", VT_BOOL, In}, {u"vbFocusFailedControl", VT_BOOL, In}};

// Window takes -515, the standard dispatch id of a window handle; Model's get and put both use id
// 1.
constexpr Member editorMembers[] = {
    {u"Window", -515, PropGet, shapes::get<VT_I4>, ThunkOf<&IFieldRangeEditor::get_Window>},
    {u"Model", 1, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&IFieldRangeEditor::get_Model>},
    {u"Model", 1, PropPut, shapes::put<VT_UNKNOWN>, ThunkOf<&IFieldRangeEditor::put_Model>},
    {u"AutoAcceptWhenFocusChange", 2, PropGet, shapes::get<VT_BOOL>,
     ThunkOf<&IFieldRangeEditor::get_AutoAcceptWhenFocusChange>},
    {u"AutoAcceptWhenFocusChange", 2, PropPut, shapes::put<VT_BOOL>,
     ThunkOf<&IFieldRangeEditor::put_AutoAcceptWhenFocusChange>},
    {u"Accept", 10, Method, acceptParams, ThunkOf<&IFieldRangeEditor::Accept>},
    {u"RefreshFieldName", 100, Method, shapes::none, ThunkOf<&IFieldRangeEditor::RefreshFieldName>},
};

// A short handed back as the call's result (Retval).
constexpr Param shortOut[] = {{u"pVal", VT_I2, Out | Retval}};
constexpr Param shortIn[] = {{u"index", VT_I2, In}};
// A relation index goes in and its category comes back as VT_I4.
constexpr Param categoryGet[] = {{u"relationIdx", VT_I2, In}, {u"pVal", VT_I4, Out | Retval}};
constexpr Param nameGet[] = {{u"index", VT_I2, In}, {u"pVal", VT_BSTR, Out | Retval}};
// The model's setters and AddMultipleValueText take the text and hand back a refusal's text
// through an out BSTR that is not the result.
constexpr Param textSet[] = {{u"text", VT_BSTR, In}, {u"errorMessage", VT_BSTR, Out}};
constexpr Param textIn[] = {{u"text", VT_BSTR, In}};

// The model is the host's object, so no member has a thunk: the table only describes the calls,
// with ids 1001 to 1021 in declaration order.
constexpr Member modelMembers[] = {
    {u"GetFieldName", 1001, Method, shapes::get<VT_BSTR>, nullptr},
    {u"GetNumRelations", 1002, Method, shortOut, nullptr},
    {u"GetRelationCategory", 1003, Method, categoryGet, nullptr},
    {u"GetRelationName", 1004, Method, nameGet, nullptr},
    {u"GetRelation", 1005, Method, shortOut, nullptr},
    {u"SetRelation", 1006, Method, shortIn, nullptr},
    {u"GetBrowseValueTexts", 1007, Method, shapes::get<VT_UNKNOWN>, nullptr},
    {u"GetNumSelections", 1008, Method, shortOut, nullptr},
    {u"GetSelectionName", 1009, Method, nameGet, nullptr},
    {u"GetSelection", 1010, Method, shortOut, nullptr},
    {u"SetSelection", 1011, Method, shortIn, nullptr},
    {u"GetValueText", 1012, Method, shapes::get<VT_BSTR>, nullptr},
    {u"SetValueText", 1013, Method, textSet, nullptr},
    {u"GetValue2Text", 1014, Method, shapes::get<VT_BSTR>, nullptr},
    {u"SetValue2Text", 1015, Method, textSet, nullptr},
    {u"GetMultipleValueTexts", 1016, Method, shapes::get<VT_UNKNOWN>, nullptr},
    {u"AddMultipleValueText", 1017, Method, textSet, nullptr},
    {u"RemoveMultipleValueText", 1018, Method, textIn, nullptr},
    {u"ResetValues", 1019, Method, shapes::none, nullptr},
    {u"NeedRefreshBrowseValueTexts", 1020, Method, shapes::get<VT_BOOL>, nullptr},
    {u"Cleanup", 1021, Method, shapes::none, nullptr},
};

constexpr Param itemGet[] = {{u"index", VT_I4, In}, {u"pVal", VT_BSTR, Out | Retval}};
// Item is the default member (id 0) and _NewEnum has the standard enumerator id -4, so clients can
// index and iterate the collection.
constexpr Member collectionMembers[] = {
    {u"Count", 10001, PropGet, shapes::get<VT_I4>, nullptr},
    {u"Item", 0, Method, itemGet, nullptr},
    {u"_NewEnum", -4, PropGet, shapes::get<VT_UNKNOWN>, nullptr},
};
} // namespace

// Each exported table ties a member list to its interface's IID and type name.
const InterfaceTable fieldRangeEditorTable{IFieldRangeEditor::iid, u"IFieldRangeEditor", editorMembers};
const InterfaceTable fieldRangeEditorModelTable{IFieldRangeEditorModel::iid, u"IFieldRangeEditorModel",
                                                modelMembers};
const InterfaceTable stringCollectionTable{IFREStringCollection::iid, u"IFREStringCollection",
                                           collectionMembers};
} // namespace fieldrange
