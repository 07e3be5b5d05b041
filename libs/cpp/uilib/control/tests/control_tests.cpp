// The control framework and its container, driven through the swatch control: hosting by
// ProgID and class id, ambients, sizes, events, persistence and drawing on every device.
#include "control_fixture.h"

#include "com/module.h"
#include "com/storage/storage.h"
#include "com/stream.h"
#include "com/task_memory.h"
#include "com/tests/counted_client.h"
#include "com/undo.h"
#include "uilib/control/control_base.h"
#include "uilib/control/window_handle.h"
#include "uilib/gdi/device.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPointer>
#include <QProcess>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

// com::ThisModule is defined by the test binary itself and returns this one object, so every call
// of it from the library code during the tests reaches the same module.
com::ModuleBase testModule;
com::ModuleBase& com::ThisModule()
{
    return testModule;
}

namespace
{

using Hosting = ControlFixture;

// Sets a property through IDispatch::Invoke: the single argument is named DISPID_PROPERTYPUT,
// which a property put requires, and no result, exception info or argument error is asked for. The
// default kind is a plain put.
HRESULT Put(IDispatch* control, DISPID id, VARIANT value, WORD kind = DISPATCH_PROPERTYPUT)
{
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    // IID{} fills the reserved interface argument, and 0 is the locale.
    return control->Invoke(id, IID{}, 0, kind, &params, nullptr, nullptr, nullptr);
}

// Reads a property that takes no arguments. A failing Invoke is recorded as a test failure tagged
// with the dispid, and the still-empty variant is returned.
CComVariant Get(IDispatch* control, DISPID id)
{
    CComVariant result;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(control->Invoke(id, IID{}, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK)
        << id;
    return result;
}

// Draws the control through IViewObject into a white image of `size`.
QImage DrawIntoImage(IUnknown* control, QSize size)
{
    CComPtr<IViewObject> view;
    EXPECT_EQ(control->QueryInterface(IViewObject::iid, view.out()), S_OK);
    // The bitmap starts all white, so any pixel the control does not paint stays white and can be
    // told apart from its drawing.
    const uilib::HBITMAP bitmap = uilib::CreateBitmapFromImage([&] {
        QImage white(size, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }());
    // A memory DC compatible with the screen (0), with the bitmap selected into it, so that Draw
    // paints into the bitmap.
    const HDC dc = uilib::CreateCompatibleDC(0);
    const uilib::HGDIOBJ old = uilib::SelectObject(dc, bitmap);
    const RECTL bounds{0, 0, size.width(), size.height()};
    // lindex -1 asks for the whole content, with no target device and no draw info. The bounds
    // cover the whole bitmap.
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0), S_OK);
    // The old object is selected back before the DC is deleted, so the bitmap is no longer
    // selected when its pixels are read and it is deleted.
    uilib::SelectObject(dc, old);
    uilib::DeleteDC(dc);
    // The image is taken out before the bitmap is deleted.
    QImage image = uilib::BitmapImage(bitmap);
    uilib::DeleteObject(bitmap);
    return image;
}

// Draws the control through IViewObject on a painter's device; the kind of device
// (TECHNOLOGY) the control was shown.
int DrawOnPainter(IViewObject* view, QPainter& painter, DWORD aspect, const RECTL& bounds)
{
    const HDC dc = uilib::CreatePainterDC(painter);
    // TECHNOLOGY is read from the same DC the control is given, so the caller can check which kind
    // of device the control saw.
    const int technology = uilib::GetDeviceCaps(dc, uilib::TECHNOLOGY);
    EXPECT_EQ(view->Draw(aspect, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0), S_OK);
    uilib::DeleteDC(dc);
    return technology;
}

} // namespace

TEST_F(Hosting, AControlByProgIdOrClassIdGetsItsSiteAmbientsAndWindow)
{
    // The same checks run twice: once by ProgID and once by the class id in its string form, each
    // time with a fresh host.
    for (const std::u16string name : {std::u16string(kSwatchProgId), com::GuidToString(CLSID_Swatch)}) {
        uilib::ControlHost host;
        host.resize(200, 100);
        host.show();
        ASSERT_EQ(host.CreateControl(name), S_OK);
        CComPtr<IDispatch> control = host.Control<IDispatch>();
        ASSERT_TRUE(control);
        // The container's UserMode (-709) is read when the site is set and on change.
        EXPECT_EQ(Get(control, 3).boolVal, VARIANT_TRUE);
        // Changing the ambient reaches the control through the existing site, so the very next
        // read already returns false.
        host.SetAmbientProperty(DISPID_AMBIENT_USERMODE, CComVariant(false));
        EXPECT_EQ(Get(control, 3).boolVal, VARIANT_FALSE);

        // Its window is a child of the host and follows the host's size, and so does its extent.
        QWidget* window = host.ControlWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->parentWidget(), &host);
        EXPECT_EQ(window->size(), QSize(200, 100));
        // Resizing the host after creation must resize the control's window as well.
        host.resize(300, 150);
        EXPECT_EQ(window->size(), QSize(300, 150));
        SIZEL extent{};
        ASSERT_EQ(host.Control<IOleObject>()->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
        // The extent is the host's pixel size converted at its logical dpi. At 96 dpi, 300 px is
        // 300 × 2540 / 96 ≈ 7937.5 HIMETRIC, rounded as PixelsToHimetric rounds it.
        EXPECT_EQ(extent.cx, uilib::PixelsToHimetric(300, host.logicalDpiX()));
        EXPECT_EQ(extent.cy, uilib::PixelsToHimetric(150, host.logicalDpiY()));
    }
    uilib::ControlHost host;
    // An unknown ProgID fails with CO_E_CLASSSTRING and leaves the host without a control.
    EXPECT_EQ(host.CreateControl(u"Tesmocad.NoSuchControl.1"), CO_E_CLASSSTRING);
    EXPECT_FALSE(host.HasControl());
}

TEST_F(Hosting, ServicesAndClassInformationAreAnswered)
{
    uilib::ControlHost host;
    ASSERT_EQ(host.CreateControl(kSwatchProgId), S_OK);
    CComPtr<IOleObject> object = host.Control<IOleObject>();
    CComPtr<IOleClientSite> site;
    ASSERT_EQ(object->GetClientSite(&site), S_OK);
    CComPtr<IServiceProvider> services;
    ASSERT_EQ(site.QueryInterface(services), S_OK);
    // A service id that nothing has registered, so the first query for it must fail with
    // E_NOINTERFACE.
    constexpr GUID kService = com::Guid("11111111-2222-3333-4444-555555555555");
    CComPtr<IUnknown> found;
    EXPECT_EQ(services->QueryService(kService, IUnknown::iid, found.out()), E_NOINTERFACE);
    // Once the service is added, QueryService hands back the registered object itself. Asking for
    // IOleObject yields the same pointer, which is compared as IUnknown.
    host.AddService(kService, object);
    ASSERT_EQ(services->QueryService(kService, IOleObject::iid, found.out()), S_OK);
    EXPECT_EQ(found.get(), static_cast<IUnknown*>(object.get()));
    CComPtr<IOleUndoManager> undo;
    // The undo manager is answered without any AddService, so the container provides it on its
    // own.
    ASSERT_EQ(services->QueryService(SID_SOleUndoManager, IOleUndoManager::iid, undo.out()), S_OK)
        << "the container's own undo manager";

    CComPtr<IProvideClassInfo2> info = host.Control<IProvideClassInfo2>();
    ASSERT_TRUE(info);
    GUID events{};
    // The default source dispinterface must be the event dispinterface that the event sinks in
    // these tests listen on.
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_EQ(events, DIID_SwatchEvents);
    ITypeInfo* type = nullptr;
    // Class type info is not provided, so the type pointer stays null.
    EXPECT_EQ(info->GetClassInfo(&type), E_NOTIMPL);

    // The one page the saved properties name (the font's).
    CAUUID pages{};
    ASSERT_EQ(host.Control<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    // Exactly one page. Its array is task memory, which the caller frees.
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_EQ(pages.pElems[0], com::Guid("7EBDAAE0-8120-11CF-899F-00AA00688B10"));
    CoTaskMemFree(pages.pElems);
}

TEST_F(Hosting, WindowEventsReachSinksByDispidWithTheirArguments)
{
    uilib::ControlHost host;
    host.resize(120, 80);
    ASSERT_EQ(host.CreateControl(kSwatchProgId), S_OK);
    com::EventSink sink(DIID_SwatchEvents);
    EventLog log;
    // Events that have no handler of their own are logged as dispid and arguments. That is why the
    // key press appears as "2(65)": dispid 2 with Qt::Key_A, whose value is 65.
    log.Listen(sink);
    LONG clickedX = -1;
    sink.On(DISPID_SWATCH_CLICKED, [&](DISPPARAMS& params) {
        // EventArgument index 0 is expected to hold the x coordinate, 10 below.
        clickedX = com::EventArgument(params, 0).lVal;
        log.lines.push_back("clicked");
        return S_OK;
    });
    CComPtr<IUnknown> control = host.Control<IUnknown>();
    ASSERT_EQ(sink.Advise(control), S_OK);

    QWidget* window = host.ControlWindow();
    // A release alone, with no press before it, is enough to raise the clicked event.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 20), window->mapToGlobal(QPointF(10, 20)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(window, &key);
    // The log keeps the order in which the events were sent: the click first, then the key.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"clicked", "2(65)"}));
    EXPECT_EQ(clickedX, 10);

    // Frozen events and a container out of user mode raise nothing.
    log.lines.clear();
    // The key sent while frozen is dropped rather than queued: nothing arrives after
    // FreezeEvents(FALSE) either.
    host.Control<IOleControl>()->FreezeEvents(TRUE);
    QApplication::sendEvent(window, &key);
    host.Control<IOleControl>()->FreezeEvents(FALSE);
    host.SetAmbientProperty(DISPID_AMBIENT_USERMODE, CComVariant(false));
    QApplication::sendEvent(window, &key);
    EXPECT_TRUE(log.lines.empty());
    // Unadvised before the sink leaves scope.
    sink.Unadvise();
}

// A sink that lets the control go while it is being told an event must not bring it down,
// whether the event came from a call or from the control's own window.
TEST_F(Hosting, ASinkThatLetsTheControlGoInsideAnEventIsSafe)
{
    // The sink's handler runs once for an event raised by invoking method 4, and once for an event
    // raised by a mouse release on the control's window.
    for (const bool fromWindow : {false, true}) {
        SCOPED_TRACE(fromWindow ? "from the window" : "from a call");
        // The host lives on the heap so that the handler can destroy it in the middle of the
        // event.
        auto host = std::make_unique<uilib::ControlHost>();
        host->resize(100, 50);
        ASSERT_EQ(host->CreateControl(kSwatchProgId), S_OK);
        CComPtr<IDispatch> control = host->Control<IDispatch>();
        // A QPointer turns null when the window is deleted, which lets the test see that the
        // window really went away.
        QPointer<QWidget> window = host->ControlWindow();
        com::EventSink sink(DIID_SwatchEvents);
        int heard = 0;
        sink.On(DISPID_SWATCH_CLICKED, [&](DISPPARAMS&) {
            ++heard;
            // Inside the event, the handler unadvises itself, gives up the host's hold (the window
            // case) or the whole host (the call case), and then drops the test's own pointer.
            sink.Unadvise();
            if (fromWindow)
                host->ReleaseControl();
            else
                host.reset();
            control.Release();
            return S_OK;
        });
        ASSERT_EQ(sink.Advise(control), S_OK);
        if (fromWindow) {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), window->mapToGlobal(QPointF(5, 5)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(window, &release);
        } else {
            CComVariant y(LONG(2)), x(LONG(1));
            // DISPPARAMS holds arguments last first, so x = 1 sits in args[1] and y = 2 in
            // args[0].
            VARIANT args[] = {y, x}; // last first
            DISPPARAMS params{args, nullptr, 2, 0};
            IDispatch* raw = control.get();
            // This extra reference keeps the object alive until Invoke returns, even though the
            // handler releases every other reference. It is dropped right after.
            raw->AddRef();
            EXPECT_EQ(raw->Invoke(4, IID{}, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
            raw->Release();
        }
        EXPECT_EQ(heard, 1);
        // Window deletion is deferred, so pending DeferredDelete events are run before checking
        // that the window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
}

TEST_F(Hosting, PropertyChangesAreNotifiedAndMarkTheControlChanged)
{
    uilib::ControlHost host;
    ASSERT_EQ(host.CreateControl(kSwatchProgId), S_OK);
    CComPtr<IPersistStreamInit> persist = host.Control<IPersistStreamInit>();
    // A freshly created control is not dirty.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    // A counting client that records each changed dispid and allows every edit request.
    struct Notify : comtest::CountedClient<IPropertyNotifySink> {
        std::vector<DISPID> changed;
        HRESULT OnChanged(DISPID id) override { return changed.push_back(id), S_OK; }
        HRESULT OnRequestEdit(DISPID) override { return S_OK; }
    } notify;
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(
        host.Control<IConnectionPointContainer>()->FindConnectionPoint(IPropertyNotifySink::iid, &point),
        S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&notify, &cookie), S_OK);
    ASSERT_EQ(Put(host.Control<IDispatch>(), 1, CComVariant(LONG(0x0000FF))), S_OK);
    // A single put gives exactly one OnChanged, carrying the dispid that was put.
    EXPECT_EQ(notify.changed, std::vector<DISPID>{1});
    EXPECT_EQ(persist->IsDirty(), S_OK);
    point->Unadvise(cookie);
}

// A container's advise sink whose last Release, as the control lets it go at Unadvise,
// advises another and unadvises a third: the control's list stays whole, and Close tells
// exactly the sinks advised then.
TEST_F(Hosting, ASinkReleasedAtUnadviseMayAdviseAndUnadviseOthers)
{
    // A sink on the test's stack whose count starts at 1 for the test's own hold. lastRelease is
    // swapped out before it is called, so it runs at most once, and an empty lastRelease
    // afterwards shows that it ran.
    struct Sink final : IAdviseSink {
        std::function<void()> lastRelease;
        int closed = 0;
        ULONG refs = 1;
        HRESULT QueryInterface(REFIID iid, void** object) override
        {
            *object = iid == IUnknown::iid || iid == IAdviseSink::iid ? this : nullptr;
            return *object ? (AddRef(), S_OK) : E_NOINTERFACE;
        }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override
        {
            if (--refs == 0 && lastRelease)
                std::exchange(lastRelease, nullptr)();
            return refs;
        }
        void OnDataChange(FORMATETC*, STGMEDIUM*) override {}
        void OnViewChange(DWORD, LONG) override {}
        void OnRename(IUnknown*) override {}
        void OnSave() override {}
        void OnClose() override { ++closed; }
    } first, second, third, later;
    uilib::ControlHost host;
    ASSERT_EQ(host.CreateControl(kSwatchProgId), S_OK);
    CComPtr<IOleObject> object = host.Control<IOleObject>();
    DWORD firstCookie = 0, secondCookie = 0, thirdCookie = 0, laterCookie = 0;
    ASSERT_EQ(object->Advise(&first, &firstCookie), S_OK);
    ASSERT_EQ(object->Advise(&second, &secondCookie), S_OK);
    ASSERT_EQ(object->Advise(&third, &thirdCookie), S_OK);
    // Inside first's last release, while the control is in Unadvise for it, another sink is
    // advised and a different one is unadvised.
    first.lastRelease = [&] {
        EXPECT_EQ(object->Advise(&later, &laterCookie), S_OK);
        EXPECT_EQ(object->Unadvise(secondCookie), S_OK);
    };
    // The test gives up its own hold, so the next Release from the control is the last one.
    first.Release(); // the control holds the last reference now
    EXPECT_EQ(object->Unadvise(firstCookie), S_OK);
    EXPECT_FALSE(first.lastRelease) << "the sink was not let go at Unadvise";
    EXPECT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
    // first and second are gone by the time of Close, while third and later remain, and each of
    // those two is told exactly once.
    EXPECT_EQ(std::vector<int>({first.closed, second.closed, third.closed, later.closed}),
              std::vector<int>({0, 0, 1, 1}));
    // Cleanup for the two sinks still advised.
    object->Unadvise(thirdCookie);
    object->Unadvise(laterCookie);
}

using Persistence = ControlFixture;

// Saved properties come back in a new control, by stream and by storage ("Contents").
TEST_F(Persistence, PropertiesAndExtentRoundTripThroughStreamsAndStorages)
{
    uilib::ControlHost host;
    host.resize(254, 127);
    ASSERT_EQ(host.CreateControl(kSwatchProgId), S_OK);
    CComPtr<IDispatch> control = host.Control<IDispatch>();
    ASSERT_EQ(Put(control, 1, CComVariant(LONG(0x123456))), S_OK);
    // A non-ASCII caption checks that UTF-16 text survives the round trip.
    ASSERT_EQ(Put(control, 2, CComVariant(u"Saved ✓")), S_OK);
    CComPtr<IFont> font;
    ASSERT_EQ(Get(control, DISPID_FONT).pdispVal->QueryInterface(IFont::iid, font.out()), S_OK);
    // The font is made bold so that the saved font differs from the default one.
    ASSERT_EQ(font->put_Bold(TRUE), S_OK);

    CComPtr<IStream> stream;
    ASSERT_EQ(com::CreateMemoryStream(&stream), S_OK);
    ASSERT_EQ(host.Control<IPersistStreamInit>()->Save(stream, TRUE), S_OK);
    std::vector<BYTE> bytes;
    ASSERT_EQ(com::ReadAllBytes(stream, bytes), S_OK);
    // The head: version 0x0300, then the extent raw in HIMETRIC, then the first value.
    ASSERT_GE(bytes.size(), 18u);
    DWORD version = 0;
    LONG cx = 0, cy = 0;
    VARTYPE firstType = 0;
    LONG firstValue = 0;
    // The fields are copied out with memcpy because they sit at unaligned offsets 0, 4, 8, 12 and
    // 14.
    std::memcpy(&version, &bytes[0], 4);
    std::memcpy(&cx, &bytes[4], 4);
    std::memcpy(&cy, &bytes[8], 4);
    std::memcpy(&firstType, &bytes[12], 2);
    std::memcpy(&firstValue, &bytes[14], 4);
    EXPECT_EQ(version, 0x0300u);
    EXPECT_EQ(cx, uilib::PixelsToHimetric(254, host.logicalDpiX()));
    EXPECT_EQ(cy, uilib::PixelsToHimetric(127, host.logicalDpiY()));
    EXPECT_EQ(firstType, VT_I4);
    EXPECT_EQ(firstValue, 0x123456);

    // Checks that every saved value comes back, and that a control just loaded is not dirty.
    auto expectLikeSaved = [&](uilib::ControlHost& other) {
        CComPtr<IDispatch> copy = other.Control<IDispatch>();
        EXPECT_EQ(Get(copy, 1).lVal, 0x123456);
        EXPECT_EQ(CComBSTR(Get(copy, 2).bstrVal).view(), u"Saved ✓");
        CComPtr<IFont> copyFont;
        ASSERT_EQ(Get(copy, DISPID_FONT).pdispVal->QueryInterface(IFont::iid, copyFont.out()), S_OK);
        EXPECT_EQ(copyFont->IsEqual(font), S_OK);
        SIZEL extent{};
        other.Control<IOleObject>()->GetExtent(DVASPECT_CONTENT, &extent);
        EXPECT_EQ(extent.cx, cx);
        EXPECT_EQ(other.Control<IPersistStreamInit>()->IsDirty(), S_FALSE);
    };
    // The stream is rewound, because the save left it at its end.
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    uilib::ControlHost loaded;
    ASSERT_EQ(loaded.CreateControl(kSwatchProgId, stream), S_OK);
    expectLikeSaved(loaded);

    {
        CComPtr<IStorage> storage;
        ASSERT_EQ(com::CreateStorageFile(Path("control.ole"), STGM_CREATE | STGM_READWRITE, &storage), S_OK);
        ASSERT_EQ(host.Control<IPersistStorage>()->Save(storage, FALSE), S_OK);
    }
    CComPtr<IStorage> storage;
    ASSERT_EQ(com::OpenStorageFile(Path("control.ole"), STGM_READ, &storage), S_OK);
    CComPtr<IUnknown> made;
    // This control is created with no host, loaded from the storage, and only then attached, so
    // the load happens before it has a site.
    ASSERT_EQ(CoCreateInstance(CLSID_Swatch, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, made.out()), S_OK);
    CComPtr<IPersistStorage> persist;
    ASSERT_EQ(made.QueryInterface(persist), S_OK);
    ASSERT_EQ(persist->Load(storage), S_OK);
    uilib::ControlHost attached;
    ASSERT_EQ(attached.AttachControl(made), S_OK);
    EXPECT_EQ(Get(attached.Control<IDispatch>(), 1).lVal, 0x123456);
}

// Damaged or foreign bytes fail and leave the control exactly as it was.
TEST_F(Persistence, DamagedStreamsFailWithTheControlUnchanged)
{
    uilib::ControlHost host;
    ASSERT_EQ(host.CreateControl(kSwatchProgId), S_OK);
    CComPtr<IPersistStreamInit> persist = host.Control<IPersistStreamInit>();
    CComPtr<IStream> stream;
    ASSERT_EQ(com::CreateMemoryStream(&stream), S_OK);
    // These good bytes are the base that each damaged case below starts from.
    ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
    std::vector<BYTE> good;
    ASSERT_EQ(com::ReadAllBytes(stream, good), S_OK);

    CComPtr<IDispatch> control = host.Control<IDispatch>();
    // A value different from the saved one is set, so a failing load that applied part of the
    // stream would show up as a changed color.
    ASSERT_EQ(Put(control, 1, CComVariant(LONG(0x00FF00))), S_OK);
    SIZEL before{};
    host.Control<IOleObject>()->GetExtent(DVASPECT_CONTENT, &before);

    // Copies the good bytes and overwrites them starting at `at`. For example, with(12, {VT_BSTR,
    // 0}) replaces the first value's VARTYPE.
    auto with = [&](size_t at, std::initializer_list<BYTE> replace) {
        std::vector<BYTE> bytes = good;
        std::copy(replace.begin(), replace.end(), bytes.begin() + long(at));
        return bytes;
    };
    // The font, saved last, replaced by a swatch whose font is a swatch, and so on: every
    // level loads inside the one above it.
    const auto nested = [&](int levels) {
        // Finds where the font starts: VT_DISPATCH as two little-endian bytes, followed by the
        // StdFont class id.
        std::vector<BYTE> font{VT_DISPATCH, 0};
        const auto* stdFont = reinterpret_cast<const BYTE*>(&CLSID_StdFont);
        font.insert(font.end(), stdFont, stdFont + sizeof(CLSID));
        const auto fontAt = std::search(good.begin(), good.end(), font.begin(), font.end());
        // One level is the good bytes up to the font, followed by an object head naming the swatch
        // class. The levels repeat, and a full good stream closes the innermost one.
        std::vector<BYTE> level(good.begin(), fontAt);
        level.insert(level.end(), {VT_DISPATCH, 0});
        const auto* swatch = reinterpret_cast<const BYTE*>(&CLSID_Swatch);
        level.insert(level.end(), swatch, swatch + sizeof(CLSID));
        std::vector<BYTE> bytes;
        bytes.reserve(level.size() * size_t(levels) + good.size());
        for (int i = 0; i < levels; ++i)
            bytes.insert(bytes.end(), level.begin(), level.end());
        bytes.insert(bytes.end(), good.begin(), good.end());
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"other version", with(0, {0x00, 0x02})},
        {"negative extent", with(4, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"first value of another type", with(12, {VT_BSTR, 0})},
        {"cut inside the caption", std::vector<BYTE>(good.begin(), good.begin() + 24)},
        {"cut inside the font", std::vector<BYTE>(good.begin(), good.end() - 3)},
        {"objects nested deep enough to overflow the stack", nested(50000)},
    };
    for (const Case& c : cases) {
        CComPtr<IStream> damaged;
        ASSERT_EQ(com::CreateMemoryStream(&damaged, c.bytes), S_OK);
        // Every case must fail, and both the color and the extent must stay exactly as they were
        // before the load.
        EXPECT_TRUE(FAILED(persist->Load(damaged))) << c.what;
        EXPECT_EQ(Get(control, 1).lVal, 0x00FF00) << c.what;
        SIZEL extent{};
        host.Control<IOleObject>()->GetExtent(DVASPECT_CONTENT, &extent);
        EXPECT_EQ(extent.cx, before.cx) << c.what;
    }
}

// A client's stream over memory whose Read or Write, at one call, runs the client's action
// first; it counts the calls.
class ActingStream final : public IStream
{
  public:
    // Wraps a memory stream. Only Read and Write count as calls and can trigger the action.
    explicit ActingStream(IStream* inner) : inner_(inner) {}
    int calls = 0;
    // -1 never equals a count, so by default nothing is triggered.
    int actAt = -1;
    std::function<void()> action;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object =
            iid == IUnknown::iid || iid == ISequentialStream::iid || iid == IStream::iid ? this : nullptr;
        return *object ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    // The count is never freed, because the object lives on the test's stack.
    ULONG Release() override { return --refs_; } // on the test's stack
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        Act();
        return inner_->Read(buffer, count, read);
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override
    {
        Act();
        return inner_->Write(buffer, count, written);
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* at) override
    {
        return inner_->Seek(move, origin, at);
    }
    HRESULT SetSize(ULARGE_INTEGER size) override { return inner_->SetSize(size); }
    HRESULT CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override
    {
        return inner_->CopyTo(to, count, read, written);
    }
    HRESULT Commit(DWORD flags) override { return inner_->Commit(flags); }
    HRESULT Revert() override { return inner_->Revert(); }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override { return inner_->Stat(stat, flags); }
    HRESULT Clone(IStream** copy) override { return inner_->Clone(copy); }

  private:
    void Act()
    {
        // The post-increment compares the count from before this call, so an actAt of 0 means the
        // first Read or Write.
        if (calls++ == actAt && action)
            std::exchange(action, nullptr)();
    }
    CComPtr<IStream> inner_;
    ULONG refs_ = 1;
};

// The stream a container saves or loads a control through is its code: at the last write of
// a save or the first read of a load it lets the control go, closes it or changes it. The
// command finishes on the control it started with, the saved bytes are one state that loads
// back, and a change made while the stream wrote leaves the control changed.
TEST_F(Persistence, AStreamThatActsInsideASaveOrLoadLeavesTheControlWhole)
{
    enum Action { LetGo, Close, Change };
    struct Case {
        const char* what;
        bool save;
        Action action;
    } const cases[] = {
        {"save, the control let go", true, LetGo},   {"save, the control closed", true, Close},
        {"save, the control changed", true, Change}, {"load, the control let go", false, LetGo},
        {"load, the control closed", false, Close},  {"load, the control changed", false, Change},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto host = std::make_unique<uilib::ControlHost>();
        ASSERT_EQ(host->CreateControl(kSwatchProgId), S_OK);
        CComPtr<IDispatch> control = host->Control<IDispatch>();
        ASSERT_EQ(Put(control, 1, CComVariant(LONG(0x0000AA))), S_OK);
        CComPtr<IPersistStreamInit> persist = host->Control<IPersistStreamInit>();
        CComPtr<IStream> memory;
        ASSERT_EQ(com::CreateMemoryStream(&memory), S_OK);
        // This first save goes through a counting wrapper only to learn how many writes a save
        // takes.
        ActingStream counting(memory);
        ASSERT_EQ(persist->Save(&counting, TRUE), S_OK);
        memory->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        // Save cases write again into emptied memory, while load cases read back the bytes just
        // saved.
        if (c.save)
            ASSERT_EQ(memory->SetSize(ULARGE_INTEGER{0}), S_OK);

        ActingStream stream(memory);
        // A save acts at its last write (calls − 1), and a load acts at its first read (0).
        stream.actAt = c.save ? counting.calls - 1 : 0;
        // The call is made through this raw pointer, because the LetGo action releases `persist`
        // while the call is still running.
        IPersistStreamInit* raw = persist.get();
        stream.action = [&, action = c.action] {
            switch (action) {
            case LetGo:
                // Drops the host and every reference the test holds.
                host.reset();
                control.Release();
                persist.Release();
                break;
            case Close:
                host->Control<IOleObject>()->Close(OLECLOSE_NOSAVE);
                break;
            case Change:
                Put(control, 1, CComVariant(LONG(0x00BB00)));
                break;
            }
        };
        const HRESULT hr = c.save ? raw->Save(&stream, TRUE) : raw->Load(&stream);
        // Every case is expected to finish with S_OK.
        EXPECT_EQ(hr, S_OK);
        EXPECT_FALSE(stream.action) << "the stream was not called where it acts";
        // The control pointer is null only after LetGo.
        if (control) {
            // A change made during a save stays. A change made at a load's first read is
            // overwritten by the loaded 0x0000AA.
            EXPECT_EQ(Get(control, 1).lVal, c.action == Change && c.save ? 0x00BB00 : 0x0000AA);
            if (c.save)
                EXPECT_EQ(persist->IsDirty(), c.action == Change ? S_OK : S_FALSE);
        }
        // Runs deferred deletes, so a window that was let go is gone before the next case starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.save) {
            memory->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
            uilib::ControlHost loaded;
            ASSERT_EQ(loaded.CreateControl(kSwatchProgId, memory), S_OK);
            // The saved bytes always load back as 0x0000AA, the state when the save began, even
            // when the control was changed or let go during the writes.
            EXPECT_EQ(Get(loaded.Control<IDispatch>(), 1).lVal, 0x0000AA);
        }
    }
}

using Drawing = ControlFixture;

// Without a window the control draws what its window shows: into an image, into a PDF and,
// on a metafile, a notice instead.
TEST_F(Drawing, AControlDrawsOnImagesPdfAndMetafilesWithoutAWindow)
{
    // Created without a host, so it has no window of its own.
    CComPtr<IUnknown> control;
    ASSERT_EQ(CoCreateInstance(CLSID_Swatch, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, control.out()),
              S_OK);
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(control.QueryInterface(dispatch), S_OK);
    ASSERT_EQ(Put(dispatch, 1, CComVariant(LONG(uilib::RGB(0, 128, 255)))), S_OK);
    ASSERT_EQ(Put(dispatch, 2, CComVariant(u"Printed swatch")), S_OK);

    const QImage image = DrawIntoImage(control, QSize(160, 80));
    // A point inside the fill shows the color that was set, and the corner shows the black
    // outline.
    EXPECT_EQ(image.pixelColor(80, 60), QColor(0, 128, 255));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)); // the outline

    // The same drawing as the window's own paint.
    uilib::ControlHost host;
    host.resize(160, 80);
    ASSERT_EQ(host.AttachControl(control), S_OK);
    // The same control, now attached to a host, is grabbed from its window so its own paint can be
    // compared with the drawing into the image.
    const QImage shown = host.ControlWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixelColor(80, 60), image.pixelColor(80, 60));
    EXPECT_EQ(shown.pixelColor(0, 0), image.pixelColor(0, 0));

    CComPtr<IViewObject> view;
    ASSERT_EQ(control.QueryInterface(view), S_OK);
    {
        // The painter and the writer end with this block, so the PDF is complete before pdftotext
        // reads it.
        QPdfWriter pdf(QString::fromStdString(Path("swatch.pdf")));
        QPainter painter(&pdf);
        // DVASPECT_DOCPRINT drawn on a PDF painter reports a raster printer device.
        EXPECT_EQ(DrawOnPainter(view, painter, DVASPECT_DOCPRINT, RECTL{100, 100, 3000, 1500}),
                  uilib::DT_RASPRINTER);
    }
    QProcess text;
    // pdftotext writes the text to standard output ("-"). The test waits up to 20 seconds for it.
    text.start("pdftotext", {QString::fromStdString(Path("swatch.pdf")), "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_EQ(text.exitCode(), 0);
    EXPECT_TRUE(text.readAllStandardOutput().contains("Printed swatch"));

    QPicture picture;
    {
        QPainter painter(&picture);
        // A QPicture painter reports a metafile device.
        EXPECT_EQ(DrawOnPainter(view, painter, DVASPECT_CONTENT, RECTL{0, 0, 160, 80}), uilib::DT_METAFILE);
    }
    QImage played(160, 80, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        QPainter painter(&played);
        picture.play(&painter);
    }
    // On a metafile no fill is drawn, so a point inside stays white while the outline is still
    // drawn.
    EXPECT_EQ(played.pixelColor(80, 70), QColor(Qt::white)); // no fill: the notice only
    EXPECT_EQ(played.pixelColor(0, 0), QColor(Qt::black));

    const RECTL bounds{0, 0, 10, 10};
    // The icon aspect is refused with DV_E_DVASPECT, before the null DC is used.
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, 0, 0, &bounds, nullptr, nullptr, 0),
              DV_E_DVASPECT);
    // 12345 is a DC value that was never created here, and it is refused with E_INVALIDARG.
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, 12345, &bounds, nullptr, nullptr, 0),
              E_INVALIDARG);
}

// A picture of a hosted control, for looking at it. Runs only when TESMOCAD_SCREENSHOTS
// names a folder (on a real display, e.g. under xvfb-run with the xcb platform).
TEST_F(Drawing, Screenshot)
{
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    // The test is skipped when the variable is unset or empty.
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(folder);
    uilib::ControlHost host;
    host.resize(240, 120);
    ASSERT_EQ(host.CreateControl(kSwatchProgId), S_OK);
    // The host is shown and pending events are processed, so the control is painted before the
    // grab.
    host.show();
    QApplication::processEvents();
    EXPECT_TRUE(host.grab().save(folder + "/hosted_swatch.png"));
}
