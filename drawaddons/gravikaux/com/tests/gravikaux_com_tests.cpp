// The split control through COM: registration into a fresh registry, creation by ProgID, the
// members by dispatch id on a real engine sheet, its events at a connected sink, and records
// by their number in this process.
#include "gravikaux/com/gravikaux_com.h"
#include "gravikaux/tests/test_support.h"

#include "gravikaux/window_menus.h"

#include <grvocx/com/record_handles.h>
#include <grvocx/com/tests/com_shell_fixture.h>

#include <com/connection_point.h>

#include <cmath>
#include <fstream>

namespace gravikaux
{
namespace
{

using grvocx::comtest::idOf;
using grvocx::comtest::invoke;
using testing::rect;
using testing::Ring;

// The room of the division road: (0,0)-(10,6) with a hole (6,2)-(8,4); area 56.
const std::vector<Ring> kRoom = {rect(0, 0, 10, 6), rect(6, 2, 8, 4, kContourHole)};

// An event sink that notes each event as its id and arguments.
class Sink final : public IDispatch
{
  public:
    // Answering DIID_DgravikauxEvents as well as IUnknown and IDispatch lets the one object be
    // taken as the control's events interface. Each successful query adds a reference, as COM
    // requires.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object =
            iid == IUnknown::iid || iid == IDispatch::iid || iid == DIID_DgravikauxEvents ? this : nullptr;
        return *object ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    // The count is only kept, never acted on: the sink lives on the test's stack, so reaching zero
    // must not free it.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Notes each event as one line: the dispatch id, then each argument turned to text. For
    // example, the status prompt "From:" under id 2 becomes "2 From:".
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        std::string line = std::to_string(id);
        // DISPPARAMS holds the arguments last-first, so counting down from cArgs puts the first
        // argument first in the line. With no arguments the loop does not run and the line is the
        // id alone.
        for (UINT i = params->cArgs; i-- > 0;) {
            CComVariant text;
            // Coordinates and other numbers arrive as doubles or integers; turning them into BSTRs
            // lets every argument be written the same way.
            VariantChangeType(&text, &params->rgvarg[i], 0, VT_BSTR);
            line += " " + com::ToUtf8(std::u16string_view(text.bstrVal, SysStringLen(text.bstrVal)));
        }
        events.push_back(line);
        return S_OK;
    }
    ULONG refs = 1;
    std::vector<std::string> events;
};

// Each test gets a freshly started server, a control made by its ProgID, and a menu window bound
// to `popups`, whose answers the test queues. TearDown undoes SetUp in reverse order, so the
// control is released before the server stops.
class GravikauxCom : public testing::EngineFixture
{
  protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        server.start(GRAVIKAUX_SERVER);
        control = server.create(kGravikauxProgId);
        ASSERT_TRUE(control);
        window = AttachMenuWindow(popups);
    }
    void TearDown() override
    {
        DetachMenuWindow(window);
        control.Release();
        server.stop();
        EngineFixture::TearDown();
    }
    // A failing HRESULT is reported with the dispatch id, so the member that was refused can be
    // told apart.
    void put(DISPID id, CComVariant value)
    {
        EXPECT_EQ(invoke(control, id, {value}, nullptr, DISPATCH_PROPERTYPUT), S_OK) << id;
    }
    CComVariant get(DISPID id)
    {
        CComVariant value;
        EXPECT_EQ(invoke(control, id, {}, &value, DISPATCH_PROPERTYGET), S_OK) << id;
        return value;
    }
    // Builds a VT_I4|VT_BYREF variant that points at the caller's LONG. The control writes its out
    // values through it, such as the reduced flag or a piece number. Copying a by-reference
    // variant copies the pointer, so the write reaches `*value`.
    static CComVariant byRef(LONG* value)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4 | VT_BYREF;
        v.plVal = value;
        return CComVariant(v);
    }
    // The object ids given to LLScomponiPadre, such as 101 and 102, are passed as 16-bit integers.
    static CComVariant i2(SHORT value)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I2;
        v.iVal = value;
        return CComVariant(v);
    }
    // Turns a record number handed out through dispatch back into its record, then measures that
    // record.
    static double area(int32_t number) { return testing::areaOf(grvocx::RecordFromHandle(number)); }

    grvocx::comtest::ServerFixture server;
    CComPtr<IDispatch> control;
    int32_t window = 0;
};

// Looks each name up with GetIDsOfNames; -552 is the standard dispatch id for AboutBox.
TEST_F(GravikauxCom, MemberIdsAreThoseOfTheInterfaceTable)
{
    const std::pair<const char16_t*, DISPID> table[] = {{u"DevHandle", 1},       {u"MainHwnd", 2},
                                                        {u"ParentLayer", 3},     {u"ChildLayer", 4},
                                                        {u"LLScomponiPadre", 5}, {u"PCCut", 6},
                                                        {u"PCFree", 7},          {u"SetTolerance", 8},
                                                        {u"setMenuItems", 9},    {u"setGetPointStrings", 10},
                                                        {u"AboutBox", -552}};
    for (const auto& [name, id] : table)
        EXPECT_EQ(idOf(control, name), id) << com::ToUtf8(name);
}

TEST_F(GravikauxCom, PropertiesAndToleranceGoThroughDispatch)
{
    // DevHandle takes the fixture's engine handle and MainHwnd the number of the attached menu
    // window. Both are read back unchanged.
    put(dispid::DevHandle, CComVariant(LONG(handle)));
    put(dispid::MainHwnd, CComVariant(LONG(window)));
    put(dispid::ParentLayer, CComVariant(u"P"));
    put(dispid::ChildLayer, CComVariant(u"C"));
    EXPECT_EQ(get(dispid::DevHandle).lVal, handle);
    EXPECT_EQ(get(dispid::MainHwnd).lVal, window);
    EXPECT_EQ(std::u16string_view(get(dispid::ParentLayer).bstrVal), u"P");
    EXPECT_EQ(std::u16string_view(get(dispid::ChildLayer).bstrVal), u"C");
    // SetTolerance returns the tolerance it replaces. The first call sees the default, 1e-6, and
    // the second sees the 0.001 just set.
    CComVariant previous;
    ASSERT_EQ(invoke(control, dispid::SetTolerance, {CComVariant(0.001)}, &previous), S_OK);
    EXPECT_EQ(previous.dblVal, 1e-6);
    ASSERT_EQ(invoke(control, dispid::SetTolerance, {CComVariant(0.5)}, &previous), S_OK);
    EXPECT_EQ(previous.dblVal, 0.001);
    // Not a number: no point would ever be near enough. Refused, the tolerance kept.
    EXCEPINFO refused{};
    // The refusal comes back as DISP_E_EXCEPTION, with the reason in the EXCEPINFO. The caller
    // owns the three BSTRs in it, so they are freed below.
    EXPECT_EQ(invoke(control, dispid::SetTolerance, {CComVariant(std::nan(""))}, &previous, DISPATCH_METHOD,
                     &refused),
              DISP_E_EXCEPTION);
    EXPECT_EQ(refused.scode, E_INVALIDARG);
    EXPECT_EQ(std::u16string_view(refused.bstrDescription ? refused.bstrDescription : u""),
              u"The tolerance is not a number.");
    SysFreeString(refused.bstrDescription);
    SysFreeString(refused.bstrSource);
    SysFreeString(refused.bstrHelpFile);
    // Getting 0.5 back as the previous value shows the NaN was never stored.
    ASSERT_EQ(invoke(control, dispid::SetTolerance, {CComVariant(0.5)}, &previous), S_OK);
    EXPECT_EQ(previous.dblVal, 0.5);
}

// The line x=4 crosses the whole 10×6 room: the left piece is 4×6=24. The remainder is 60−24−4=32,
// because the hole (6,2)-(8,4) lies right of the line and stays with it.
TEST_F(GravikauxCom, DivisionRoadThroughDispatchWithItsEvents)
{
    // What the layer's room division does, as a COM client.
    addPolygon(101, "12", kRoom);
    put(dispid::DevHandle, CComVariant(LONG(handle)));
    put(dispid::MainHwnd, CComVariant(LONG(window)));
    put(dispid::ParentLayer, CComVariant(u"0"));
    put(dispid::ChildLayer, CComVariant(u"0"));
    CComVariant previous;
    ASSERT_EQ(invoke(control, dispid::SetTolerance, {CComVariant(0.001)}, &previous), S_OK);
    ASSERT_EQ(invoke(control, dispid::setGetPointStrings, {CComVariant(u"From:"), CComVariant(u"To:")}),
              S_OK);
    Sink sink;
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(control->QueryInterface(IConnectionPointContainer::iid, container.out()), S_OK);
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID_DgravikauxEvents, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);

    // Queued input: the first point, the second point (one segment drawn), then a point input
    // ended without a point. That opens the line options, whose queued answer is kCmdEnd, so the
    // line ends with one segment.
    input.point(4, -1);
    input.point(4, 7);
    input.cancel();
    popups.answer(kCmdEnd);
    LONG reduced = -1;
    CComVariant result;
    // The byRef argument lets the call write `reduced`; it starts at -1 so that the written 0 can
    // be seen.
    ASSERT_EQ(invoke(control, dispid::LLScomponiPadre,
                     {i2(101), CComVariant(u"12"), i2(102), CComVariant(u"12"), CComVariant(2.0),
                      CComVariant(3.0), CComVariant(LONG(0)), byRef(&reduced), CComVariant(0.0)},
                     &result),
              S_OK);
    EXPECT_EQ(result.lVal, kSplitDone);
    EXPECT_EQ(reduced, 0);
    // No queued answer is left over, so the line options were shown exactly once.
    EXPECT_EQ(popups.pending(), 0u);
    // The same pieces as through C++: the child 24, the remainder 32 keeping its hole.
    EXPECT_NEAR(grvocx::polygonArea(polygonOn(102, "12")), 24, 1e-9);
    const grvocx::Polygon remainder = polygonOn(101, "12");
    EXPECT_NEAR(grvocx::polygonArea(remainder), 32, 1e-9);
    ASSERT_EQ(remainder.contours.size(), 2u);
    EXPECT_EQ(remainder.contours[1].kind, grvocx::ContourKind::Hole);

    // Each point input is framed by its events; the prompts are the ones set through dispatch.
    ASSERT_FALSE(sink.events.empty());
    // Matches an event line exactly, prompt text included.
    auto seen = [&](const std::string& event) {
        return std::find(sink.events.begin(), sink.events.end(), event) != sink.events.end();
    };
    EXPECT_TRUE(seen("2 From:")) << ::testing::PrintToString(sink.events);
    EXPECT_TRUE(seen("2 To:")) << ::testing::PrintToString(sink.events);
    EXPECT_TRUE(seen("4")) << ::testing::PrintToString(sink.events);
    EXPECT_TRUE(std::any_of(sink.events.begin(), sink.events.end(), [](const std::string& e) {
        // rfind(prefix, 0)==0 is a starts-with test: ids 3 and 1 must have come with at least one
        // argument, whatever its value.
        return e.rfind("3 ", 0) == 0;
    })) << ::testing::PrintToString(sink.events);
    EXPECT_TRUE(std::any_of(sink.events.begin(), sink.events.end(), [](const std::string& e) {
        return e.rfind("1 ", 0) == 0;
    })) << ::testing::PrintToString(sink.events);

    // A sink that has gone hears nothing more.
    ASSERT_EQ(point->Unadvise(cookie), S_OK);
    // The second split is cancelled, and its point input still fires its framing events. An
    // unchanged count therefore shows that nothing reached the sink after Unadvise.
    const size_t heard = sink.events.size();
    input.cancel();
    popups.answer(kCmdCancelSplit);
    ASSERT_EQ(invoke(control, dispid::LLScomponiPadre,
                     {i2(101), CComVariant(u"12"), i2(102), CComVariant(u"7"), CComVariant(2.0),
                      CComVariant(3.0), CComVariant(LONG(0)), byRef(&reduced), CComVariant(0.0)},
                     &result),
              S_OK);
    EXPECT_EQ(result.lVal, kSplitCancelled);
    EXPECT_EQ(sink.events.size(), heard);
}

// Both records are made in this process and named by number. Running the dispatch cut and the C++
// cut on the same pair lets their pieces be compared area by area; together the pieces must make
// up the room's 56.
TEST_F(GravikauxCom, PCCutHandsOutNumberedPiecesLikeTheCppCut)
{
    NttRecordPtr polygon = testing::polygonRecord(kRoom);
    NttRecordPtr line = makePolylineRecord({{4, -1}, {4, 7}});
    const LONG polygonNo = grvocx::RecordHandle(polygon.get()), lineNo = grvocx::RecordHandle(line.get());
    LONG first = 0, second = 0;
    CComVariant result;
    ASSERT_EQ(invoke(control, dispid::PCCut,
                     {CComVariant(polygonNo), CComVariant(lineNo), byRef(&first), byRef(&second)}, &result),
              S_OK);
    EXPECT_EQ(result.lVal, kCutDone);
    NttRecord *cppFirst = nullptr, *cppSecond = nullptr;
    ASSERT_EQ(ctrl.PCCut(polygon.get(), line.get(), cppFirst, cppSecond), kCutDone);
    EXPECT_NEAR(area(first), testing::areaOf(cppFirst), 1e-9);
    EXPECT_NEAR(area(second), testing::areaOf(cppSecond), 1e-9);
    EXPECT_NEAR(area(first) + area(second), 56, 1e-9);
    // Pieces are freed by the route that made them. After PCFree through dispatch, the number no
    // longer leads to a record.
    ctrl.PCFree(cppFirst);
    ctrl.PCFree(cppSecond);
    EXPECT_EQ(invoke(control, dispid::PCFree, {CComVariant(first)}), S_OK);
    EXPECT_EQ(invoke(control, dispid::PCFree, {CComVariant(second)}), S_OK);
    EXPECT_EQ(grvocx::RecordFromHandle(first), nullptr);
    // Freeing again, or a number from elsewhere, does nothing.
    EXPECT_EQ(invoke(control, dispid::PCFree, {CComVariant(first)}), S_OK);

    // Numbers that name no record of this process (made in another one, or forgotten) are no
    // records: no cut, nothing handed out.
    grvocx::ForgetRecord(lineNo);
    // The cases are a forgotten line number, a number no record was given, and zero for both. The
    // -7 sentinel shows the out values are left untouched, and the call itself still returns S_OK,
    // with kCutNoCut as its result.
    for (auto [p, l] : {std::pair{polygonNo, lineNo}, {LONG(0x7fff0000), polygonNo}, {LONG(0), LONG(0)}}) {
        first = second = -7;
        ASSERT_EQ(invoke(control, dispid::PCCut,
                         {CComVariant(p), CComVariant(l), byRef(&first), byRef(&second)}, &result),
                  S_OK);
        EXPECT_EQ(result.lVal, kCutNoCut);
        EXPECT_EQ(first, -7);
        EXPECT_EQ(second, -7);
    }
    // Drops the polygon's number before `polygon` lets go of the record at the end of the test.
    grvocx::ForgetRecord(polygonNo);
}

// Checks the keys that registration wrote under HKEY_CLASSES_ROOT for the control, the page, the
// type library, the dispatch interface and both ProgIDs. Unregistration must then remove each top
// key together with everything under it.
TEST_F(GravikauxCom, RegistrationWritesTypeLibraryAndClassesAndUnregistrationRemovesThem)
{
    const std::u16string control = u"CLSID\\" + com::GuidToString(CLSID_gravikaux);
    const std::u16string page = u"CLSID\\" + com::GuidToString(CLSID_MolvexPropPage);
    const std::u16string library = u"TypeLib\\" + com::GuidToString(LIBID_gravikaux32Lib);
    const std::u16string dispatchKey = u"Interface\\" + com::GuidToString(_Dgravikaux::iid);
    for (const auto& key :
         {control + u"\\Control", control + u"\\InprocServer32", control + u"\\MiscStatus\\1",
          control + u"\\ToolboxBitmap32", page + u"\\InprocServer32", library + u"\\1.0\\0\\linux",
          dispatchKey, std::u16string(kGravikauxProgId), std::u16string(kMolvexPropPageProgId)})
        EXPECT_TRUE(server.keyExists(key)) << com::ToUtf8(key);
    EXPECT_EQ(com::registry::ReadString(HKEY_CLASSES_ROOT, control + u"\\MiscStatus\\1", u""), u"132497");
    // The page is found by its ProgID and made; it has no settings, so no dispatch interface.
    CLSID pageClass{};
    // The page is created both times from the CLSID found through its ProgID. It answers IUnknown
    // but refuses IDispatch.
    ASSERT_EQ(CLSIDFromProgID(kMolvexPropPageProgId, &pageClass), S_OK);
    CComPtr<IUnknown> pageObject;
    EXPECT_EQ(CoCreateInstance(pageClass, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, pageObject.out()),
              S_OK);
    CComPtr<IDispatch> pageDispatch;
    EXPECT_EQ(CoCreateInstance(pageClass, nullptr, CLSCTX_INPROC_SERVER, IDispatch::iid, pageDispatch.out()),
              E_NOINTERFACE);
    pageObject.Release();

    EXPECT_EQ(server.entry("DllUnregisterServer"), S_OK);
    for (const auto& key : {control, page, library, dispatchKey, std::u16string(kGravikauxProgId),
                            std::u16string(kMolvexPropPageProgId)})
        EXPECT_FALSE(server.keyExists(key)) << com::ToUtf8(key);
}

// A file stands where the registry folder's parent should be, so the folder cannot be made.
// Registration then stops with SELFREG_E_TYPELIB, and unregistration fails too. Restoring the
// variable lets TearDown stop the server against the fixture's own folder.
TEST_F(GravikauxCom, ARegistryThatCannotBeWrittenFailsRegistration)
{
    // A registry folder that cannot be made (its parent is a file) refuses every write.
    const std::string blocked = server.registryFolder() + "/file";
    {
        std::ofstream(blocked) << "x";
    }
    setenv("TESMOCAD_REGISTRY_DIR", (blocked + "/registry").c_str(), 1);
    EXPECT_EQ(server.entry("DllRegisterServer"), SELFREG_E_TYPELIB);
    EXPECT_NE(server.entry("DllUnregisterServer"), S_OK);
    setenv("TESMOCAD_REGISTRY_DIR", server.registryFolder().c_str(), 1);
}

// Uses its own ServerFixture and no engine, and drives the server through the register tool and
// the probe. Both run as separate processes, and their exit status and output are checked.
TEST(GravikauxTools, RegisteredByTheToolAndCreatedByProgIdThroughTheProbe)
{
    grvocx::comtest::ServerFixture fresh;
    fresh.start(GRAVIKAUX_SERVER);
    int status = -1;
    std::string out = grvocx::comtest::run(std::string(COMREG) + " register " + GRAVIKAUX_SERVER, status);
    EXPECT_EQ(status, 0) << out;
    out = grvocx::comtest::run(std::string(COMPROBE) + " MOLVEX32.MolvexCtrl.1 get DevHandle", status);
    EXPECT_EQ(status, 0) << out;
    // "result: 0" is DevHandle's value in a control that nobody has set.
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    // The probe is another process: a record number it passes names no record there.
    out = grvocx::comtest::run(std::string(COMPROBE) + " MOLVEX32.MolvexCtrl.1 call PCFree 1234", status);
    // 1234 names no record in the probe's process, so PCFree does nothing and the probe exits with
    // 0.
    EXPECT_EQ(status, 0) << out;
    // The probe has no widget application: a member that would show a window says so.
    out = grvocx::comtest::run(std::string(COMPROBE) + " MOLVEX32.MolvexCtrl.1 call AboutBox", status);
    // AboutBox needs a window. Without a widget application it fails with E_UNEXPECTED, and the
    // probe exits with 1.
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("E_UNEXPECTED"), std::string::npos) << out;
    EXPECT_NE(out.find("needs a window"), std::string::npos) << out;
    fresh.stop();
}

} // namespace
} // namespace gravikaux
