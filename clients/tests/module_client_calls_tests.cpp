// Every module's own objects that call a client's object, member by member, against clients
// that drop the object's last reference, come back into the member, reshape its lists, call
// it from a second thread or set the thread's error from inside their own calls
// (client_table.h). The classes are those each module the build makes holds objects of
// (built_modules.h, built_classes.h), less those of the libraries the modules carry, whose
// own table is ruzo_zedu_tests': a class added to any module fails the first test until the
// table says which of its members call clients, or that it calls none.
#include "module_rows.h"

#include "built_modules.h"

#include "com/tests/built_classes.h"
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"

#include "com/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using modulerows::Row;
using modulerows::Untouched;

// Concatenates every module's rows in the order listed, moving each row out of the vector that a
// part returns. This order is also the run order of the member test.
std::vector<Row> AllRows()
{
    std::vector<Row> rows;
    // Each part is a function returning its module's rows. A new rows function must be added here,
    // or its rows are neither tabled nor run.
    for (auto part : {modulerows::AnagridRows, modulerows::AnagridObjectRows, modulerows::VaultpickRows,
                      modulerows::SheetServerRows, modulerows::DrawingAddonRows, modulerows::RepositoryRows,
                      modulerows::VaultpickTransferRows})
        for (Row& row : part())
            rows.push_back(std::move(row));
    return rows;
}

// The modules' classes whose objects take no client's object, and why.
const char* const control = "a control: a window object, whose calls into its container and clients go "
                            "through uilib::CallOut and are checked by the controls' own tests";
// Reason texts shared by several entries below.
const char* const sameEnumerator =
    "the runtime's enumerator of a connection point's sinks, built for the module's own root; the window "
    "library's table runs its Next against the same clients";
const char* const sameSheetInvoke =
    "reads its arguments through the model's one Invoke, whose rows run on the application";
// Each entry pairs a module target and a class name, spelled as the built classes report them,
// with the reason its objects take no client object. The table test counts these pairs as tabled,
// just like rows. Since pairs are keyed by module, an enumerator class made by two modules appears
// once for each.
const Untouched untouched[] = {
    {"Anagrid", "gridcontrol::CQuarzelGridControl", control},
    {"Anagrid", "valuegridcontrol::CSAValueGridControl", control},
    {"Anagrid", "linkeditor::CLinkEditor", control},
    {"Anagrid", "CItemEdit", control},
    {"Anagrid", "CFREditor", control},
    {"Anagrid", "CMultiFREditor", control},
    {"Vaultpick", "CSSVaultpick", control},
    {"Vaultpick", "CSEnterpriseLogonControl", control},
    {"Vaultpick", "CVaultpickChildControl", control},
    {"gravikaux_com", "(anonymous namespace)::MolvexCtrl", control},
    {"gravikaux_com", "(anonymous namespace)::MolvexPropPage", control},
    {"Repository", "repository::browser::CRepositoryBrowserOf<repository::browser::browser900Class>",
     control},
    {"Repository", "repository::browser::CRepositoryBrowserOf<repository::browser::browser800Class>",
     control},
    {"Repository", "repository::browser::CRepositoryBrowserOf<repository::browser::browser1000Class>",
     control},
    {"Anagrid",
     "com::Enumerator<IEnumConnectionPoints, com::CopyInterface<IConnectionPoint>, com::ModuleObjectRoot, "
     "IConnectionPoint*>",
     "lists the connection points of an object of ours, which count with that object"},
    {"Anagrid", "com::Enumerator<IEnumConnections, com::CopyConnectData, com::ModuleObjectRoot, CONNECTDATA>",
     sameEnumerator},
    {"gravikaux_com",
     "com::Enumerator<IEnumConnectionPoints, com::CopyInterface<IConnectionPoint>, com::ModuleObjectRoot, "
     "IConnectionPoint*>",
     "lists the connection points of an object of ours, which count with that object"},
    {"gravikaux_com",
     "com::Enumerator<IEnumConnections, com::CopyConnectData, com::ModuleObjectRoot, CONNECTDATA>",
     sameEnumerator},
    {"Anagrid",
     "com::Enumerator<IEnumFORMATETC, (anonymous namespace)::CopyFormatEtc, com::ModuleObjectRoot, "
     "FORMATETC>",
     "lists formats"},
    {"SheetServer", "sheets::(anonymous namespace)::Range", sameSheetInvoke},
    {"SheetServer", "sheets::(anonymous namespace)::SheetCollection", sameSheetInvoke},
    {"SheetServer", "sheets::(anonymous namespace)::Workbook", sameSheetInvoke},
    {"SheetServer", "sheets::(anonymous namespace)::Workbooks", sameSheetInvoke},
    {"SheetServer", "sheets::(anonymous namespace)::Worksheet", sameSheetInvoke},
    {"Repository", "repository::CAuthenticationList",
     "an index that is an object is copied and let go while it is read, before anything of the list is used, "
     "and refused"},
    {"Repository", "repository::CByteArray",
     "bytes that are an object are copied and let go while they are read, before anything of the array is "
     "used, and refused"},
    {"Repository", "repository::CInfoObjectRights", "answers a right by number; takes no object"},
    {"Repository", "repository::CPlugin", "names a kind; takes no object"},
    {"Repository", "repository::CPluginCatalog",
     "a key that is an object is copied and let go while it is read, before anything of the catalog is used, "
     "and refused"},
    {"Repository", "repository::CSessionManager", "takes texts and hands out sessions of its own"},
    {"DataDefModel", "datadef::CPropertyBag", "a stand-in whose every member answers E_NOTIMPL"},
    {"SQLiteRowset", "CSQLiteRowset",
     "binds values and hands out rows of its own; an object as a parameter is refused"},
    {"Anagrid", "(anonymous namespace)::BrowserHelpEngine",
     "takes texts and opens a page in the desktop's browser; takes no client's object"},
    {"Anagrid", "CDummyValueGrid",
     "describes its columns with objects of the library it makes itself and keeps no listener; takes no "
     "client's object"},
    {"Anagrid", "gridcontrol::CFontDesc",
     "holds a font's values and answers its own number; takes no client's object"},
    {"Anagrid", "itemedit::(anonymous namespace)::ItemEditData",
     "hands out the editor's text; it takes no sink, medium or data of a client"},
    {"Anagrid", "linkeditor::(anonymous namespace)::GenericUndoUnit",
     "undoing restores the editor's own state and never calls the manager it is given"},
    {"Anagrid", "linkeditor::CVLFieldCollection",
     "made only by the link editor; its members are the same template as CVLCollection's, whose rows run "
     "them"},
    {"Anagrid", "linkeditor::GenericDropSource",
     "answers from the state of the keys alone; takes no client's object"},
    {"Anagrid", "(anonymous namespace)::ItemEditDropTarget",
     "the item editor's drop target, made for its own window and reached as the drag loop reaches it: its "
     "rows "
     "run in the editors' tests, over a hosted editor"},
    {"Anagrid", "linkeditor::GenericDropTarget",
     "the drop target the link editor's windows make for themselves, reached only through the drag loop: its "
     "rows run in the link editor's tests"},
    {"Anagrid", "valuegridcontrol::(anonymous namespace)::GridBlockView",
     "a view the value grid control makes for one copy of its own to the clipboard or a sheet and lets go "
     "when "
     "the copy ends; what it reads of the client's source it reads inside the control's call out, whose "
     "tests "
     "run copies against hostile sources"},
    {"Anagrid", "valuegridcontrol::ListenerForwarder",
     "the control's own stand-in: passes the source's events on to the control that made it, until the "
     "control cuts it"},
    {"Anagrid", "valuegridcontrol::ModelForwarder",
     "the control's own stand-in: passes the grid's reads on to the control that made it, until the control "
     "cuts it"},
    {"Repository", "repository::CEnterpriseSession",
     "takes texts and hands out the store and the plug-in catalog of its own; takes no client's object"},
};

using ModuleClass = std::pair<std::string, std::string>;

// The classes of the libraries whose own table covers them.
std::set<std::string> CoveredClasses()
{
    // Splits COVERED_LIBRARIES at each '|' and unions the COM classes of every library named. The
    // table test leaves these classes out of what the modules make.
    std::set<std::string> covered;
    std::istringstream libraries(COVERED_LIBRARIES);
    for (std::string library; std::getline(libraries, library, '|');) {
        const std::set<std::string> classes = builtclasses::ComClassesIn(library);
        covered.insert(classes.begin(), classes.end());
    }
    return covered;
}

} // namespace

// Compares two sets of (module, class) pairs. One holds what each built module makes, less covered
// library classes; the other holds every row plus every untouched entry. A gap in either direction
// fails.
TEST(ModuleClientCalls, EveryClassTheModulesMakeIsInTheTable)
{
    const std::set<std::string> covered = CoveredClasses();
    // An empty covered set means no library classes were read. Stopping here keeps every carried
    // library class from being reported missing one by one.
    ASSERT_FALSE(covered.empty());
    std::set<ModuleClass> built;
    // Classes are read from module.file but keyed by module.target, so table entries must name
    // targets.
    for (const builtmodules::Module& module : builtmodules::modules) {
        SCOPED_TRACE(module.file);
        for (const std::string& made : builtclasses::ComClassesIn(module.file))
            if (!covered.count(made))
                built.insert({module.target, made});
    }
    // Rows and untouched entries share one set; a pair listed more than once counts once, so
    // several rows for one class are fine.
    std::set<ModuleClass> tabled;
    for (const Row& row : AllRows())
        tabled.insert({row.module, row.row.builtClass});
    for (const Untouched& none : untouched)
        tabled.insert({none.module, none.builtClass});
    // set_difference needs sorted input, which std::set iteration gives, with pairs ordered by
    // module and then class. For example, a new class in Anagrid lands in missing, while a row
    // whose class was renamed puts its old name in stale and its new name in missing.
    std::vector<ModuleClass> missing, stale;
    std::set_difference(built.begin(), built.end(), tabled.begin(), tabled.end(),
                        std::back_inserter(missing));
    std::set_difference(tabled.begin(), tabled.end(), built.begin(), built.end(), std::back_inserter(stale));
    // Each missing pair gets its own failure, so one run lists every class still to be tabled.
    for (const auto& [module, made] : missing)
        ADD_FAILURE() << module << " makes " << made << ", which is not in the table";
    // Each stale pair gets its own failure, naming the class the module no longer makes.
    for (const auto& [module, made] : stale)
        ADD_FAILURE() << made << " is in the table, and " << module << " no longer makes it";
}

// The modules registered in a registry of the test's own, their classes made by identifier as
// a client makes them.
class ModuleMembers : public FreshRegistry
{
  protected:
    // The test's registry is set up first, so the modules load against it. COM then starts in the
    // multithreaded apartment, and every built module is loaded.
    void SetUp() override
    {
        FreshRegistry::SetUp();
        // Requiring S_OK also rejects S_FALSE, which comes back when this thread already has COM
        // initialized.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        // A module that fails to load stops SetUp, so no member runs with a partial set.
        for (const builtmodules::Module& module : builtmodules::modules)
            ASSERT_NE(LoadRegisteredModule(module.file), nullptr);
    }
    // Undoes SetUp in reverse: COM is uninitialized before the registry is torn down.
    void TearDown() override
    {
        CoUninitialize();
        FreshRegistry::TearDown();
    }
};

// Runs each row once for every act in clienttable::acts. A fatal assertion inside RunCase or a
// check returns only from that function, so later rows and acts still run.
TEST_F(ModuleMembers, EveryMemberEndsWholeWhateverItsClientsDoInside)
{
    for (const Row& row : AllRows()) {
        // Tags any failure from this row's cases with its module name.
        SCOPED_TRACE(row.module);
        for (const clienttable::Act act : clienttable::acts)
            clienttable::RunCase(row.row, act);
    }
}
