#include "field_range_contract.h"

using namespace com::dispatch;

namespace fieldrange
{
namespace
{
constexpr Param none[] = {{nullptr, VT_EMPTY, 0}};
constexpr std::span<const Param> noParams(none, 0);
constexpr Param longOut[] = {{u"pVal", VT_I4, Out | Retval}};
constexpr Param unknownOut[] = {{u"pVal", VT_UNKNOWN, Out | Retval}};
constexpr Param unknownIn[] = {{u"newVal", VT_UNKNOWN, In}};
constexpr Param boolOut[] = {{u"pVal", VT_BOOL, Out | Retval}};
constexpr Param boolIn[] = {{u"newVal", VT_BOOL, In}};
constexpr Param acceptParams[] = {{u"notifyError", VT_BOOL, In}, {u"vbFocusFailedControl", VT_BOOL, In}};

constexpr Member editorMembers[] = {
    {u"Window", -515, PropGet, longOut, ThunkOf<&IFieldRangeEditor::get_Window>},
    {u"Model", 1, PropGet, unknownOut, ThunkOf<&IFieldRangeEditor::get_Model>},
    {u"Model", 1, PropPut, unknownIn, ThunkOf<&IFieldRangeEditor::put_Model>},
    {u"AutoAcceptWhenFocusChange", 2, PropGet, boolOut, ThunkOf<&IFieldRangeEditor::get_AutoAcceptWhenFocusChange>},
    {u"AutoAcceptWhenFocusChange", 2, PropPut, boolIn, ThunkOf<&IFieldRangeEditor::put_AutoAcceptWhenFocusChange>},
    {u"Accept", 10, Method, acceptParams, ThunkOf<&IFieldRangeEditor::Accept>},
    {u"RefreshFieldName", 100, Method, noParams, ThunkOf<&IFieldRangeEditor::RefreshFieldName>},
};

constexpr Param textOut[] = {{u"pVal", VT_BSTR, Out | Retval}};
constexpr Param shortOut[] = {{u"pVal", VT_I2, Out | Retval}};
constexpr Param shortIn[] = {{u"index", VT_I2, In}};
constexpr Param categoryGet[] = {{u"relationIdx", VT_I2, In}, {u"pVal", VT_I4, Out | Retval}};
constexpr Param nameGet[] = {{u"index", VT_I2, In}, {u"pVal", VT_BSTR, Out | Retval}};
constexpr Param textSet[] = {{u"text", VT_BSTR, In}, {u"errorMessage", VT_BSTR, Out}};
constexpr Param textIn[] = {{u"text", VT_BSTR, In}};

constexpr Member modelMembers[] = {
    {u"GetFieldName", 1001, Method, textOut, nullptr},
    {u"GetNumRelations", 1002, Method, shortOut, nullptr},
    {u"GetRelationCategory", 1003, Method, categoryGet, nullptr},
    {u"GetRelationName", 1004, Method, nameGet, nullptr},
    {u"GetRelation", 1005, Method, shortOut, nullptr},
    {u"SetRelation", 1006, Method, shortIn, nullptr},
    {u"GetBrowseValueTexts", 1007, Method, unknownOut, nullptr},
    {u"GetNumSelections", 1008, Method, shortOut, nullptr},
    {u"GetSelectionName", 1009, Method, nameGet, nullptr},
    {u"GetSelection", 1010, Method, shortOut, nullptr},
    {u"SetSelection", 1011, Method, shortIn, nullptr},
    {u"GetValueText", 1012, Method, textOut, nullptr},
    {u"SetValueText", 1013, Method, textSet, nullptr},
    {u"GetValue2Text", 1014, Method, textOut, nullptr},
    {u"SetValue2Text", 1015, Method, textSet, nullptr},
    {u"GetMultipleValueTexts", 1016, Method, unknownOut, nullptr},
    {u"AddMultipleValueText", 1017, Method, textSet, nullptr},
    {u"RemoveMultipleValueText", 1018, Method, textIn, nullptr},
    {u"ResetValues", 1019, Method, noParams, nullptr},
    {u"NeedRefreshBrowseValueTexts", 1020, Method, boolOut, nullptr},
    {u"Cleanup", 1021, Method, noParams, nullptr},
};

constexpr Param itemGet[] = {{u"index", VT_I4, In}, {u"pVal", VT_BSTR, Out | Retval}};
constexpr Member collectionMembers[] = {
    {u"Count", 10001, PropGet, longOut, nullptr},
    {u"Item", 0, Method, itemGet, nullptr},
    {u"_NewEnum", -4, PropGet, unknownOut, nullptr},
};
} // namespace

const InterfaceTable fieldRangeEditorTable{IFieldRangeEditor::iid, u"IFieldRangeEditor", editorMembers};
const InterfaceTable fieldRangeEditorModelTable{IFieldRangeEditorModel::iid, u"IFieldRangeEditorModel", modelMembers};
const InterfaceTable stringCollectionTable{IFREStringCollection::iid, u"IFREStringCollection", collectionMembers};
} // namespace fieldrange
