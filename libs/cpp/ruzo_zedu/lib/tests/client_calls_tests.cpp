// Every object of the component runtime and of the support libraries that calls a client's
// object, member by member, against clients that drop the object's last reference, come back
// into the member, reshape its lists, call it from a second thread or set the thread's error
// from inside their own calls (client_table.h). The classes are those the built libraries make
// objects of (built_classes.h): a class added to one of them fails the first test until the
// table says which of its members call clients, or that it calls none.
#include "client_calls_rows.h"

#include "com/tests/built_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

using clientrows::Row;

std::vector<Row> AllRows()
{
    std::vector<Row> rows;
    for (auto part : {clientrows::RuntimeRows, clientrows::SupportRows, clientrows::DataDefinitionRows,
                      clientrows::ValueGridRows, clientrows::WindowLibraryRows})
        for (Row& row : part())
            rows.push_back(std::move(row));
    return rows;
}

// The classes whose objects take no client's object.
const clienttable::Untouched untouched[] = {
    {"(anonymous namespace)::ErrorObject", "holds texts, a GUID and a number"},
    {"com::(anonymous namespace)::SinkObject",
     "hands an event's arguments to its owner's handlers, never calling what they hold"},
    {"com::Enumerator<IEnumSTATSTG, com::(anonymous namespace)::CopyStatStg, com::ObjectRoot, STATSTG>",
     "lists names and sizes"},
    {"_xml_util::(anonymous namespace)::ContextFactory", "refuses an outer object without calling it"},
    {"_xml_util::(anonymous namespace)::ElementNode", "stands for an element of a document of ours"},
    {"com::Enumerator<IEnumBSTR, com::CopyBstr, com::ObjectRoot, char16_t*>", "lists texts"},
    {"(anonymous namespace)::ClipboardSnapshot", "holds the bytes the clipboard had"},
    {"(anonymous namespace)::OlePicture", "holds a bitmap or an icon, and saves into no stream"},
    {"com::Enumerator<IEnumConnectionPoints, com::CopyInterface<IConnectionPoint>, com::ObjectRoot, "
     "IConnectionPoint*>",
     "lists the connection points of an object of ours, which count with that object"},
    {"com::Enumerator<IEnumFORMATETC, com::CopyFormatEtc, com::ObjectRoot, FORMATETC>", "lists formats"},
    {"uilib::HostSite",
     "is a control's site in its container's window: window objects call out through uilib::CallOut"},
};

} // namespace

TEST(ClientCalls, EveryClassTheLibrariesMakeIsInTheTable)
{
    std::set<std::string> built;
    for (const char* library : {TESMOCOM_LIBRARY, COMSTORAGE_LIBRARY, RUZO_ZEDU_LIBRARY, CS_LIBRARY,
                                DATADEF_LIBRARY, VALUEGRID_LIBRARY, UILIB_LIBRARY}) {
        SCOPED_TRACE(library);
        const std::set<std::string> classes = builtclasses::ComClassesIn(library);
        built.insert(classes.begin(), classes.end());
    }
    std::set<std::string> tabled;
    for (const Row& row : AllRows())
        tabled.insert(row.builtClass);
    for (const auto& none : untouched)
        tabled.insert(none.builtClass);
    std::vector<std::string> missing, stale;
    std::set_difference(built.begin(), built.end(), tabled.begin(), tabled.end(),
                        std::back_inserter(missing));
    std::set_difference(tabled.begin(), tabled.end(), built.begin(), built.end(), std::back_inserter(stale));
    EXPECT_EQ(missing, std::vector<std::string>{}) << "classes made by the libraries and not in the table";
    EXPECT_EQ(stale, std::vector<std::string>{}) << "classes in the table the libraries no longer make";
}

TEST(ClientCalls, EveryMemberEndsWholeWhateverItsClientsDoInside)
{
    for (const Row& row : AllRows())
        for (const clienttable::Act act : clienttable::acts)
            clienttable::RunCase(row, act);
}
