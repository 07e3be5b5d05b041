// The file dialog control's contract as clients and pages see it: the members and ids of its
// dispatch tables, the page contract's identifiers, and the check box object created by its
// ProgID.
#include "com/tests/module_copy.h"

#include "vaultpick_interfaces.h"

#include "com/ptr.h"
#include "com/runtime.h"
#include "com/utf.h"
#include "com/variant.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
using com::dispatch::InterfaceTable;
using com::dispatch::Kind;
using com::dispatch::Method;
using com::dispatch::PropGet;
using com::dispatch::PropPut;

// Each row is one expected member of a dispatch table: its name, its DISPID and its kind. A
// property with both a getter and a setter needs two rows with the same name and id, one per kind.
struct Row {
    const char16_t* name;
    DISPID id;
    Kind kind;
};

// Every row is in the table, and the table holds nothing else.
void ExpectMembers(const InterfaceTable& table, const std::vector<Row>& rows)
{
    // The sizes are compared first because the search below only proves that each row is present.
    // Without this check, a table with an extra member would still pass. On a mismatch the message
    // names the table.
    EXPECT_EQ(table.members.size(), rows.size()) << com::ToUtf8(table.name);
    for (const Row& row : rows) {
        // A member matches on name and kind together, so the get and put rows of one property each
        // find their own entry. The id is checked separately afterwards, so a wrong id is reported
        // as a wrong id rather than as a missing member.
        const auto found = std::find_if(table.members.begin(), table.members.end(), [&](const auto& m) {
            return std::u16string_view(m.name) == row.name && m.kind == row.kind;
        });
        // ASSERT leaves the helper at the first missing member, because the next line would
        // otherwise dereference end().
        ASSERT_NE(found, table.members.end()) << com::ToUtf8(row.name) << " kind " << row.kind;
        EXPECT_EQ(found->id, row.id) << com::ToUtf8(row.name);
    }
}

// Ids 11 to 19 and 22 are absent, so the table must hold exactly these fifteen entries. The
// extended interface's check copies this list and appends its own rows to it.
const std::vector<Row> vaultpickRows = {
    {u"Open", 1, Method},
    {u"SaveAs", 2, Method},
    {u"AddPage", 3, Method},
    {u"PathName", 4, PropGet},
    {u"FileName", 5, PropGet},
    {u"SelectedObject", 6, PropGet},
    {u"Overwrite", 7, PropGet},
    {u"SelectedPageID", 8, PropGet},
    {u"SelectedFilterIndex", 9, PropGet},
    {u"ReadOnly", 10, PropGet},
    {u"EnterpriseSession", 20, PropGet},
    {u"EnterpriseSession", 20, PropPut},
    {u"EnterprisePageFilter", 21, PropPut},
    {u"EnterprisePageFilter", 21, PropGet},
    {u"DownloadUtil", 23, PropGet},
};

// A fresh vector is built on each call because one caller appends Caption2 to its own copy for the
// second child interface.
std::vector<Row> childRows()
{
    std::vector<Row> rows = {{u"Visible", 1, PropGet},  {u"Visible", 1, PropPut}, {u"Disabled", 2, PropGet},
                             {u"Disabled", 2, PropPut}, {u"Caption", 3, PropGet}, {u"Caption", 3, PropPut},
                             {u"Value", 4, PropGet},    {u"Value", 4, PropPut}};
    // reserved10 at 0x60020008 down to reserved1 at 0x60020011.
    static const std::u16string reserved[] = {u"reserved10", u"reserved9", u"reserved8", u"reserved7",
                                              u"reserved6",  u"reserved5", u"reserved4", u"reserved3",
                                              u"reserved2",  u"reserved1"};
    // For example, i = 0 gives reserved10 at 0x60020008 and i = 9 gives reserved1 at 0x60020011,
    // so the ids rise as the numbers in the names fall. The array is static, so the pointers taken
    // by c_str() stay valid after the function returns.
    for (int i = 0; i < 10; ++i)
        rows.push_back({reserved[i].c_str(), 0x60020008 + i, Method});
    return rows;
}
} // namespace

TEST(VaultpickContract, DispatchTablesCarryTheIdsClientsCallBy)
{
    ExpectMembers(vaultpickTable, vaultpickRows);
    // The extended table must hold every base row plus these five members at ids 30 to 32.
    // ExpectMembers' count check rules out any other member.
    std::vector<Row> ex = vaultpickRows;
    ex.insert(ex.end(), {{u"ChildControl", 30, PropGet},
                         {u"LatestVersionVKOnly", 31, PropPut},
                         {u"LatestVersionVKOnly", 31, PropGet},
                         {u"EnterprisePageMoreProperties", 32, PropPut},
                         {u"EnterprisePageMoreProperties", 32, PropGet}});
    ExpectMembers(vaultpickExTable, ex);
    ExpectMembers(childControlTable, childRows());
    std::vector<Row> child2 = childRows();
    // Caption2 at id 101, as a getter and a setter, is all that the second child interface adds to
    // the first.
    child2.insert(child2.end(), {{u"Caption2", 101, PropGet}, {u"Caption2", 101, PropPut}});
    ExpectMembers(childControl2Table, child2);
    EXPECT_EQ(childControlTable.iid, com::Guid("{B4BF565F-3BF2-4958-A34F-82017A6FC380}"));
    EXPECT_EQ(childControl2Table.iid, com::Guid("{1D3613DA-00DD-48A4-B8EC-EB08283F7B25}"));

    // The event: the page id by value, the object and the can-accept flag by reference.
    ExpectMembers(vaultpickEventsTable, {{u"OnSelectionChanged", 1, Method}});
    // Each parameter's VARTYPE is paired with whether its Out flag is set, so one vector
    // comparison checks both the order of types and which parameters go by reference.
    std::vector<std::pair<VARTYPE, bool>> params;
    for (const auto& p : vaultpickEventsTable.members[0].params)
        params.emplace_back(p.type, (p.flags & com::dispatch::Out) != 0);
    EXPECT_EQ(params,
              (std::vector<std::pair<VARTYPE, bool>>{{VT_I4, false}, {VT_VARIANT, true}, {VT_BOOL, true}}));
}

TEST(VaultpickContract, PageContractIdentifiers)
{
    // The interface identifiers that pages compile against are pinned here, so a changed value
    // fails this test.
    EXPECT_EQ(ISVaultpickUserPageInfo::iid, com::Guid("{519EEECF-15A1-11D4-9DFC-00902741EE80}"));
    EXPECT_EQ(ISVaultpickUserPageListener::iid, com::Guid("{11715352-1A16-11D4-9DFE-00902741EE80}"));
    EXPECT_EQ(ISVaultpickUserPageListenerEx::iid, com::Guid("{E0B7A49A-1B01-4948-973E-1344CEFDF475}"));
    // The standard pages are single bits, so the places mask is (nShowPages >> 17) & 0x1F.
    const LONG pages[] = {vkVaultpickHistory, vkVaultpickDesktop, vkVaultpickPersonal, vkVaultpickFavorites,
                          vkVaultpickWebFolder};
    // For example, i = 0 expects History at bit 17 (0x20000) and i = 4 expects WebFolder at bit 21
    // (0x200000). Together the five bits make up 0x3E0000, the mask other tests pass to show every
    // standard place.
    for (size_t i = 0; i < std::size(pages); ++i)
        EXPECT_EQ((pages[i] >> 17) & 0x1F, 1 << i);
}

// The check box object as a client makes it.
class VaultpickChildObject : public ModuleCopyTest
{
  protected:
    void SetUp() override
    {
        ModuleCopyTest::SetUp();
        installCopy(VAULTPICK_MODULE, "module", {});
        CLSID clsid{};
        // The class is looked up by its ProgID, as a client would, and must resolve to the class
        // constant. This only works once installCopy has registered the module.
        ASSERT_EQ(CLSIDFromProgID(u"QuarzelReports.VaultpickChildControl", &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_VaultpickChildControl);
        // The second child interface is requested directly, so the tests reach both the first
        // interface's members and Caption2 through one pointer.
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ISVaultpickChildControl2::iid,
                                   reinterpret_cast<void**>(child_.out())),
                  S_OK);
    }
    void TearDown() override
    {
        child_.Release();
        ModuleCopyTest::TearDown();
    }
    // A late-bound call by name, as a script makes it.
    HRESULT invoke(const char16_t* name, WORD flags, std::vector<CComVariant> arguments, CComVariant* result)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        if (const HRESULT hr = child_->GetIDsOfNames(IID{}, names, 1, 0, &id); FAILED(hr))
            return hr;
        // DISPPARAMS holds its arguments last first, so reversing them lets callers list arguments
        // in call order. For a Caption2 put, the page id given first ends up in rgvarg[1] and the
        // new caption in rgvarg[0].
        std::reverse(arguments.begin(), arguments.end());
        // The result is cleared first, so a value left from an earlier call cannot pass for this
        // call's answer.
        if (result)
            result->Clear();
        // A property put must name its value argument DISPID_PROPERTYPUT, with exactly one named
        // argument. Every other kind of call passes no named arguments.
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params{arguments.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr,
                          UINT(arguments.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
        return child_->Invoke(id, IID{}, 0, flags, &params, result, nullptr, nullptr);
    }
    CComPtr<ISVaultpickChildControl2> child_;
};

TEST_F(VaultpickChildObject, StartsHiddenWithoutCaptionAndKeepsWhatIsSet)
{
    // -5 is a value neither getter would produce, so a getter that left its out argument unwritten
    // fails the zero checks below.
    VARIANT_BOOL visible = -5, disabled = -5;
    // The caption starts out non-null, so the later null check proves that get_Caption overwrote
    // it.
    CComBSTR caption(u"x");
    CComVariant value(LONG(3));
    ASSERT_EQ(child_->get_Visible(&visible), S_OK);
    ASSERT_EQ(child_->get_Disabled(&disabled), S_OK);
    ASSERT_EQ(child_->get_Caption(&caption), S_OK);
    ASSERT_EQ(child_->get_Value(&value), S_OK);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(disabled, 0);
    EXPECT_EQ(caption.get(), nullptr);
    EXPECT_EQ(value.vt, VT_EMPTY);

    // Stored unchanged, whatever 16-bit value it is.
    ASSERT_EQ(child_->put_Visible(VARIANT_BOOL(7)), S_OK);
    // Reading back 7 rather than VARIANT_TRUE shows that the setter keeps the raw 16-bit value
    // instead of normalising it.
    child_->get_Visible(&visible);
    EXPECT_EQ(visible, 7);
    ASSERT_EQ(child_->put_Caption(CComBSTR(u"Embed data")), S_OK);
    child_->get_Caption(&caption);
    EXPECT_EQ(caption.view(), u"Embed data");
    ASSERT_EQ(child_->put_Value(CComVariant(u"True")), S_OK);
    child_->get_Value(&value);
    EXPECT_EQ(value.vt, VT_BSTR);

    // The reserved members succeed, and reading the caption again shows they changed nothing.
    EXPECT_EQ(child_->reserved10(), S_OK);
    EXPECT_EQ(child_->reserved1(), S_OK);
    child_->get_Caption(&caption);
    EXPECT_EQ(caption.view(), u"Embed data");

    // Each getter refuses a null out pointer with E_POINTER instead of writing through it.
    EXPECT_EQ(child_->get_Visible(nullptr), E_POINTER);
    EXPECT_EQ(child_->get_Caption(nullptr), E_POINTER);
    EXPECT_EQ(child_->get_Value(nullptr), E_POINTER);
    EXPECT_EQ(child_->get_Caption2(0x80000, nullptr), E_POINTER);
}

TEST_F(VaultpickChildObject, PageCaptionsStandBesideTheCommonOne)
{
    // The BSTR is set to its own address, a value no getter would produce, so comparing it
    // afterwards proves that S_FALSE wrote nothing.
    BSTR untouched = reinterpret_cast<BSTR>(&untouched);
    EXPECT_EQ(child_->get_Caption2(0x80000, &untouched), S_FALSE);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(&untouched)) << "nothing is written";
    CComBSTR caption;
    ASSERT_EQ(child_->put_Caption2(0x80000, CComBSTR(u"first")), S_OK);
    // The second put for the same page id replaces the first, as the read below shows.
    ASSERT_EQ(child_->put_Caption2(0x80000, CComBSTR(u"Keep a copy")), S_OK);
    ASSERT_EQ(child_->get_Caption2(0x80000, &caption), S_OK);
    EXPECT_EQ(caption.view(), u"Keep a copy");
    // A page id that was never set still answers S_FALSE after another page id has a caption, so
    // captions are kept separately for each page id.
    EXPECT_EQ(child_->get_Caption2(0x40000, &caption), S_FALSE);
}

TEST_F(VaultpickChildObject, ScriptsReachEveryMemberByName)
{
    CComVariant result;
    ASSERT_EQ(invoke(u"Caption2", DISPATCH_PROPERTYPUT,
                     {CComVariant(LONG(0x40000)), CComVariant(u"On desktop")}, nullptr),
              S_OK);
    ASSERT_EQ(invoke(u"Caption2", DISPATCH_PROPERTYGET, {CComVariant(LONG(0x40000))}, &result), S_OK);
    // A property get by name returns the caption that the put by name stored for the same page id.
    EXPECT_EQ(std::u16string_view(result.bstrVal), u"On desktop");
    ASSERT_EQ(invoke(u"Value", DISPATCH_PROPERTYPUT, {CComVariant(true)}, nullptr), S_OK);
    ASSERT_EQ(invoke(u"Value", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(invoke(u"reserved5", DISPATCH_METHOD, {}, nullptr), S_OK);

    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(child_->QueryInterface(ISupportErrorInfo::iid, reinterpret_cast<void**>(support.out())), S_OK);
    // Only the two child interfaces report error-info support. IDispatch answers S_FALSE.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ISVaultpickChildControl::iid), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ISVaultpickChildControl2::iid), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IDispatch::iid), S_FALSE);
}

TEST_F(VaultpickChildObject, CallsFromManyThreadsKeepEveryValueWhole)
{
    // Writers of captions and values against readers: under the sanitizers an unguarded
    // member shows as a use after free.
    std::vector<std::thread> threads;
    // Even values of t write and odd values read, giving two writers and two readers with 300
    // calls each. Caption lengths cycle from 1 to 40 characters, so the stored strings are
    // reallocated constantly.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 300; ++i) {
                if (t % 2 == 0) {
                    child_->put_Caption(CComBSTR(std::u16string(size_t(1 + i % 40), u'a' + char16_t(t))));
                    child_->put_Value(CComVariant(std::u16string(size_t(1 + i % 30), u'v')));
                    // i % 3 spreads Caption2 over page ids 0, 1 and 2, so readers and writers meet
                    // on the same per-page entries.
                    child_->put_Caption2(i % 3, CComBSTR(u"page"));
                } else {
                    CComBSTR caption;
                    CComVariant value;
                    child_->get_Caption(&caption);
                    child_->get_Value(&value);
                    child_->get_Caption2(i % 3, &caption);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    CComBSTR caption;
    child_->get_Caption(&caption);
    // Every caption a writer stores is at least one character long (1 + i % 40), so after the
    // joins the caption cannot be empty.
    EXPECT_FALSE(caption.view().empty());
}
