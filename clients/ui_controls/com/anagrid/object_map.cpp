/*
 * Builds the module's table of creatable classes. Each row pairs a class identifier with a
 * registry-update function, a factory maker, an instance creator and an object-main hook, and an
 * all-null row ends the table. One template fills a shared registry script's replacement values
 * from each class's name, help string and identifier, so every class registers the same way.
 * Classes whose identifier is declared in their own header get only a name and help constant here,
 * and the rest get their identifier constant too. Two rows differ from the others: the help
 * manager uses a singleton factory with no creator, and the data object supplies its own
 * object-main hook.
 */
#include "object_map.h"

#include "anagrid_module.h"
#include "editors/edititems/edit_items.h"
#include "editors/fieldrange/field_range_editor.h"
#include "editors/itemedit/item_edit_control.h"
#include "editors/multifieldrange/multi_field_range_editor.h"
#include "editors/treenodes/multi_select_tree_nodes.h"
#include "excelopener/excel_opener_obj.h"
#include "gridcontrol/descriptor_objects.h"
#include "gridcontrol/quarzel_grid_control.h"
#include "help_manager.h"
#include "linkeditor/editor/link_editor.h"
#include "linkeditor/vl_collection.h"
#include "recent_files.h"
#include "resource_ids.h"
#include "sadataobject/sadataobject.h"
#include "sregistrykey.h"
#include "valuegridcontrol/value_grid_control.h"
#include "valuegrids/dummy_value_grid.h"
#include "valuegrids/rowset_on_value_grid.h"

#include "ruzo_zedu/valuegridimpl/value_grid_on_irowset.h"

namespace
{

// Name and HelpString are template arguments, so each class gets its own instantiation taking only
// the BOOL. The arrays they point to need static storage, which the namespace-scope constexpr
// arrays below provide.
template <const char16_t* Name, const char16_t* HelpString, const CLSID& Clsid>
HRESULT UpdateRegistryWithMap(BOOL registering)
{
    const std::u16string classId = com::GuidToString(Clsid);
    const std::u16string libraryId = com::GuidToString(LIBID_Anagrid);
    // An empty identifier string is answered with E_OUTOFMEMORY before any registry work is done.
    if (classId.empty() || libraryId.empty())
        return E_OUTOFMEMORY;
    // Every class uses the same script resource, and `registering != FALSE` treats any nonzero
    // BOOL as a request to register. The ProgID is the bare class name between a fixed prefix and
    // ".1". For example, the row named RegistryKey gets a ProgID ending in "RegistryKey.1", even
    // though its help text says SRegistryKey.
    return _Module.UpdateRegistryFromResource(
        101, registering != FALSE,
        {{u"ClassUUID", classId},
         {u"HelpString", HelpString},
         {u"TypeLibVersion", u"10.0"},
         {u"TypeLibUUID", libraryId},
         {u"ProgID", u"QuarzelReports10.CommonControl." + std::u16string(Name) + u".1"},
         {u"viProgID", u""}});
}

// `u## #name` pastes the u prefix onto the stringized argument, so the name constant is spelled
// exactly as the macro argument. The class identifier is parsed at compile time from the braced
// GUID text.
#define ANAGRID_CLASS(name, clsid, helpString)                                                               \
    constexpr char16_t name##Name[] = u## #name;                                                             \
    constexpr char16_t name##Help[] = helpString;                                                            \
    constexpr CLSID CLSID_##name = com::Guid(clsid);

// A class whose class identifier its own header declares.
#define ANAGRID_BUILT_CLASS(name, helpString)                                                                \
    constexpr char16_t name##Name[] = u## #name;                                                             \
    constexpr char16_t name##Help[] = helpString;

// The name given here must match a CLSID_ constant from an included header, because the row macro
// refers to CLSID_##name. For example, VLCollection needs CLSID_VLCollection from the link
// editor's headers.
ANAGRID_BUILT_CLASS(QuarzelGridControl, u"QuarzelGridControl Class")
ANAGRID_BUILT_CLASS(FormatDesc, u"FormatDesc Class")
ANAGRID_BUILT_CLASS(FontDesc, u"FontDesc Class")
ANAGRID_CLASS(ExcelOpenerObj, "{C9951739-53B5-4C5D-A3B2-3181BED8BB48}", u"ExcelOpenerObj Class")
ANAGRID_BUILT_CLASS(FieldRangeEditor, u"FieldRangeEditor Class")
ANAGRID_BUILT_CLASS(LinkEditor, u"LinkEditor Class")
ANAGRID_BUILT_CLASS(EditItems, u"EditItems Class")
ANAGRID_BUILT_CLASS(MultiSelectTreeNodes, u"MultiSelectTreeNodes Class")
ANAGRID_BUILT_CLASS(MultiFieldRangeEditor, u"MultiFieldRangeEditor Class")
ANAGRID_CLASS(RecentFiles, "{7876C77D-3CE0-4393-BFA6-8179A00CD228}", u"RecentFiles Class")
ANAGRID_BUILT_CLASS(ItemEdit, u"ItemEdit Class")
ANAGRID_CLASS(RegistryKey, "{B5CD6366-C7E6-4625-A596-E6D795CCEE1D}", u"SRegistryKey Class")
ANAGRID_BUILT_CLASS(CIRowsetOnValueGrid, u"CIRowsetOnValueGrid Class")
ANAGRID_BUILT_CLASS(ValueGridOnIRowset, u"ValueGridOnIRowset Class")
ANAGRID_BUILT_CLASS(ValueGridControl, u"ValueGridControl Class")
ANAGRID_CLASS(CAHelpManager, "{E844A617-714E-43F0-96A3-AC202F7EBFF8}", u"CAHelpManager Class")
ANAGRID_BUILT_CLASS(VLCollection, u"VLCollection Class")
ANAGRID_BUILT_CLASS(DummyValueGrid, u"DummyValueGrid Class")
ANAGRID_CLASS(DataObject, "{A7498948-4833-49DE-A322-AD3760DABC49}", u"DataObject Class")

// A row of a class built here.
#define ANAGRID_CLASS_ROW(name, creator)                                                                     \
    {                                                                                                        \
        &CLSID_##name, UpdateRegistryWithMap<name##Name, name##Help, CLSID_##name>,                          \
            com::CachedFactory::Make, creator, nullptr, 0, com::NoDescription, com::NoCategories,            \
            com::NoObjectMain                                                                                \
    }

com::ObjectMapRow objectMap[] = {
    ANAGRID_CLASS_ROW(QuarzelGridControl, gridcontrol::CreateQuarzelGridControl),
    ANAGRID_CLASS_ROW(FormatDesc, gridcontrol::CreateFormatDesc),
    ANAGRID_CLASS_ROW(FontDesc, gridcontrol::CreateFontDesc),
    ANAGRID_CLASS_ROW(ExcelOpenerObj, com::Create<CExcelOpenerObj>),
    ANAGRID_CLASS_ROW(FieldRangeEditor, com::Create<CFREditor>),
    ANAGRID_CLASS_ROW(LinkEditor, com::Create<linkeditor::CLinkEditor>),
    ANAGRID_CLASS_ROW(EditItems, com::Create<CSSEditItems>),
    ANAGRID_CLASS_ROW(MultiSelectTreeNodes, com::Create<CSAMultiSelectTreeNodes>),
    ANAGRID_CLASS_ROW(MultiFieldRangeEditor, com::Create<CMultiFREditor>),
    ANAGRID_CLASS_ROW(RecentFiles, com::Create<CRecentFiles>),
    ANAGRID_CLASS_ROW(ItemEdit, com::Create<CItemEdit>),
    ANAGRID_CLASS_ROW(RegistryKey, com::Create<CSRegistryKey>),
    ANAGRID_CLASS_ROW(CIRowsetOnValueGrid, com::Create<CIRowsetOnValueGrid>),
    ANAGRID_CLASS_ROW(ValueGridOnIRowset, CreateValueGridOnIRowset),
    ANAGRID_CLASS_ROW(ValueGridControl, valuegridcontrol::CreateValueGridControl),
    {&CLSID_CAHelpManager, UpdateRegistryWithMap<CAHelpManagerName, CAHelpManagerHelp, CLSID_CAHelpManager>,
     com::SingletonFactory<CSAHelpManager>::Make, nullptr, nullptr, 0, com::NoDescription, com::NoCategories,
     com::NoObjectMain},
    ANAGRID_CLASS_ROW(VLCollection, com::Create<linkeditor::CVLCollection>),
    ANAGRID_CLASS_ROW(DummyValueGrid, com::Create<CDummyValueGrid>),
    {&CLSID_DataObject, UpdateRegistryWithMap<DataObjectName, DataObjectHelp, CLSID_DataObject>,
     com::CachedFactory::Make, com::Create<CSADataObject>, nullptr, 0, com::NoDescription, com::NoCategories,
     CSADataObject::ObjectMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

} // namespace

// Returns the array itself rather than a copy, so every caller shares the same rows and walks them
// until the row with a null class id.
com::ObjectMapRow* AnagridObjectMap()
{
    return objectMap;
}
