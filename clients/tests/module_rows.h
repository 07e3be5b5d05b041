// The rows of the table of members that call clients (client_table.h) for the modules' own
// classes, by module, and what they share.
#pragma once

#include "com/tests/client_table.h"

#include "repository/repository_interfaces.h"

#include "com/ptr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modulerows
{

using clienttable::Act;
using clienttable::Clients;
using clienttable::Kept;

// A row of one module's class: the same class name may be built into two modules.
struct Row {
    const char* module;
    clienttable::Row row;
};

// A class of a module that takes no client's object, and why.
struct Untouched {
    const char* module;
    const char* builtClass;
    const char* why;
};

// The object a row made, as the interface it was made as.
template <class I> I* As(IUnknown* object)
{
    return static_cast<I*>(object);
}

// An object of a module's class, made as a client makes it, on whatever thread the case runs
// on: the second thread of a case joins the process's apartment for the call.
template <class I> CComPtr<I> Made(REFCLSID clsid)
{
    struct Joined {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ~Joined()
        {
            if (SUCCEEDED(hr))
                CoUninitialize();
        }
    } joined;
    CComPtr<I> made;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, made.out()), S_OK);
    return made;
}

// The objects Anagrid registers that are no controls: the list of edit items.
std::vector<Row> AnagridRows();
// Anagrid's data object, tree nodes, rowset over a value grid, spreadsheet helper and
// settings key.
std::vector<Row> AnagridObjectRows();
// Vaultpick's objects that are no windows: the repository page.
std::vector<Row> VaultpickRows();
// The spreadsheet server's object model.
std::vector<Row> SheetServerRows();
// The drawing add-ons: the entity transforms.
std::vector<Row> DrawingAddonRows();
// The repository server's objects.
std::vector<Row> RepositoryRows();
// Vaultpick's transfer utilities, writing the address of what they made over a client's
// object.
std::vector<Row> VaultpickTransferRows();

// A session of alice's on the repository of the test's registry folder, made by the
// repository tool on first need, with the document Reports/rows.txt.
CComPtr<IEnterpriseSession> RepositorySession();

} // namespace modulerows
