// A property bag that acts at every one of its calls in turn while the editor loads or saves
// its layout: the editor comes back whole, with every window it keeps on its surface.
#include "editor_fixture.h"

#include "editors/tests/stopped_command.h"

#include "com/object.h"
#include "com/property_bag.h"
#include "com/tests/hostile_client.h"
#include "uilib/gdi/device.h"
#include "uilib/ole_font.h"

#include <QPointer>

#include <cmath>
#include <functional>
#include <map>

namespace
{

// An in-memory property bag that counts every Read and Write, from 0, and runs act once at the
// call numbered actAt.
class SweepBag : public com::ObjectRoot, public IPropertyBag
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<SweepBag, IPropertyBag>(this, iid); }

    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override
    {
        Tick();
        // A null name is looked up as an empty string. A name never written answers E_INVALIDARG,
        // so the editor meets a missing entry as a failed read.
        const auto found = values.find(name ? std::u16string(name) : std::u16string());
        if (found == values.end())
            return E_INVALIDARG;
        return VariantCopy(value, &found->second);
    }
    HRESULT Write(LPCOLESTR name, VARIANT* value) override
    {
        Tick();
        if (!name || !value)
            return E_POINTER;
        // A second write of the same name replaces the first, so a save made inside a save leaves
        // the later values.
        values[name] = *value;
        return S_OK;
    }

    std::map<std::u16string, CComVariant> values;
    int calls = 0;
    // calls starts at 0 and only grows, so -1 never matches and a bag left at it never acts.
    int actAt = -1;
    std::function<void()> act;

  private:
    void Tick()
    {
        // calls is raised before act runs, so a Read or Write made from inside act counts as the
        // next call. act is moved out first, so a Tick re-entered from it finds nothing to run.
        if (calls++ == actAt && act) {
            const std::function<void()> once = std::move(act);
            once();
        }
    }
};

// The raw pointer comes back through self for setting the bag's fields, while the returned CComPtr
// keeps the bag alive.
CComPtr<SweepBag> MakeBag(SweepBag*& self)
{
    com::Object<SweepBag>* bag = nullptr;
    EXPECT_EQ(com::Object<SweepBag>::Make(&bag), S_OK);
    self = bag;
    return CComPtr<SweepBag>(bag);
}

class HostileLayoutBag : public EditorFixture
{
  protected:
    // The editor leaves the model and the host before its last reference goes. Deferred deletes
    // are then delivered so the old windows are gone before Open builds a fresh editor over tables
    // A, B and C.
    void Reopen()
    {
        events_.Unadvise();
        if (editor_)
            editor_->put_Model(nullptr);
        host_.ReleaseControl();
        editor_.Release();
        model_.Release();
        self_ = nullptr;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Open(kChainSchema, {"A", "B", "C"});
    }

    CComPtr<IPersistPropertyBag> Persist() const
    {
        CComPtr<IPersistPropertyBag> persist;
        EXPECT_EQ(editor_->QueryInterface(IPersistPropertyBag::iid, reinterpret_cast<void**>(persist.out())),
                  S_OK);
        return persist;
    }

    // Every window the editor keeps is alive, on its surface, and over a table.
    void ExpectWhole(linkeditor::CLinkEditor* editor)
    {
        QWidget* surface = editor->Surface();
        for (const QPointer<linkeditor::TableWindow>& window : editor->TableWindows()) {
            ASSERT_TRUE(window);
            EXPECT_EQ(window->parentWidget(), surface);
            EXPECT_TRUE(window->Table());
        }
    }
};

// A client action the bag runs from inside one of its calls, with what the test expects after it.
struct BagAction {
    const char* name;
    // Whether every table still shown after a load stands where the bag put it.
    bool placesKept;
    // What the load or save answers once the bag acted.
    stoppedcommand::Stop stops;
    std::function<void(IPersistPropertyBag*, SweepBag*)> run;
};

TEST_F(HostileLayoutBag, EveryCallOfTheBagMayActAndTheEditorStaysWhole)
{
    using stoppedcommand::Stop;
    // The layout saved by a quiet bag, every table moved 40 pixels to the right and down.
    Reopen();
    SweepBag* quiet = nullptr;
    CComPtr<SweepBag> saved = MakeBag(quiet);
    ASSERT_EQ(Persist()->Save(saved.get(), TRUE, TRUE), S_OK);
    // The number of bag calls one Save makes. The sweep acts at every index from 0 up to this
    // count.
    const int saveCalls = quiet->calls;
    std::map<std::u16string, CComVariant> layout = quiet->values;
    // Each string value is read as four comma-separated integers, and each is shifted by 40:
    // "10,20,110,220" becomes "50,60,150,260". Other values are kept as saved.
    for (auto& [name, value] : layout)
        if (value.vt == VT_BSTR) {
            std::u16string text(value.bstrVal, SysStringLen(value.bstrVal));
            int numbers[4] = {};
            // A string with fewer than four numbers leaves the missing ones at 0, and they are
            // still shifted to 40.
            std::sscanf(CComBSTR(text.c_str()).utf8().c_str(), "%d,%d,%d,%d", &numbers[0], &numbers[1],
                        &numbers[2], &numbers[3]);
            const std::string moved = std::to_string(numbers[0] + 40) + "," +
                                      std::to_string(numbers[1] + 40) + "," +
                                      std::to_string(numbers[2] + 40) + "," + std::to_string(numbers[3] + 40);
            value = CComVariant(std::u16string(moved.begin(), moved.end()).c_str());
        }
    SweepBag* counting = nullptr;
    CComPtr<SweepBag> probe = MakeBag(counting);
    counting->values = layout;
    // Loading the moved layout into a counting bag gives loadCalls, the number of calls a Load
    // makes.
    ASSERT_EQ(Persist()->Load(probe.get(), nullptr), S_OK);
    const int loadCalls = counting->calls;
    // Both counts must exceed one, so the sweep has a first call and a later one to act at.
    ASSERT_GT(saveCalls, 1);
    ASSERT_GT(loadCalls, 1);

    const BagAction actions[] = {
        {"shows another table", true, Stop::None,
         [this](IPersistPropertyBag*, SweepBag*) { schema_->ShowTable(u"D"); }},
        {"hides the last table", true, Stop::None,
         [this](IPersistPropertyBag*, SweepBag*) { schema_->HideTable(u"C"); }},
        {"hides the first table", true, Stop::None,
         [this](IPersistPropertyBag*, SweepBag*) { schema_->HideTable(u"A"); }},
        {"loads the same bag inside", true, Stop::None,
         [](IPersistPropertyBag* p, SweepBag* b) { p->Load(b, nullptr); }},
        {"saves into the same bag inside", false, Stop::None,
         [](IPersistPropertyBag* p, SweepBag* b) { p->Save(b, TRUE, TRUE); }},
        {"puts the same model again", false, Stop::ModelPut,
         [this](IPersistPropertyBag*, SweepBag*) { editor_->put_Model(model_.get()); }},
        {"drops the model", false, Stop::ModelPut,
         [this](IPersistPropertyBag*, SweepBag*) { editor_->put_Model(nullptr); }},
        {"deactivates the editor", false, Stop::WindowEnded,
         [this](IPersistPropertyBag*, SweepBag*) {
             // The host may no longer give an in-place object, so the editor is deactivated only
             // when one comes back.
             if (CComPtr<IOleInPlaceObject> in = host_.Control<IOleInPlaceObject>())
                 in->InPlaceDeactivate();
         }},
        {"lets the editor go", false, Stop::WindowEnded,
         [this](IPersistPropertyBag*, SweepBag*) {
             host_.ReleaseControl();
             editor_.Release();
         }},
        {"minimises the tables", false, Stop::None,
         [this](IPersistPropertyBag*, SweepBag*) { editor_->ShowViewOption(vlViewOption_Minimized); }},
    };
    int runs = 0;
    for (const BagAction& action : actions)
        for (const bool saving : {false, true})
            for (int at = 0; at < (saving ? saveCalls : loadCalls) + 1; ++at) {
                SCOPED_TRACE(std::string(action.name) + (saving ? " in a save" : " in a load") + " at call " +
                             std::to_string(at));
                // Each run may block (a bag's act that never returns), not the whole sweep.
                const hostile::Watchdog watchdog;
                // Each run starts from a fresh editor, so what one action left cannot carry into
                // the next run.
                Reopen();
                SweepBag* bag = nullptr;
                CComPtr<SweepBag> held = MakeBag(bag);
                bag->values = layout;
                bag->actAt = at;
                // The editor the run starts with; after the run it is checked only while editor_
                // still holds a reference.
                linkeditor::CLinkEditor* editor = self_;
                CComPtr<IPersistPropertyBag> persist = Persist();
                // persist stays held by its CComPtr until after the run, so the raw pointer the
                // action captures stays valid while the bag calls it.
                bag->act = [&action, p = persist.get(), bag] { action.run(p, bag); };
                const HRESULT hr = saving ? persist->Save(bag, TRUE, TRUE) : persist->Load(bag, nullptr);
                // A bag that put a model or ended the window stopped the work, which says so.
                const bool acted = at < (saving ? saveCalls : loadCalls);
                if (acted && action.stops != Stop::None)
                    EXPECT_EQ(editorcommands::StopOf(hr), action.stops) << std::hex << hr;
                else
                    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
                if (editor_) {
                    ExpectWhole(editor);
                    // Places are checked only after a load, for an action that keeps them, and
                    // only while the editor still has a surface.
                    if (!saving && action.placesKept && self_->Surface())
                        for (const char16_t* table : {u"A", u"B", u"C"})
                            if (linkeditor::TableWindow* window = Window(table)) {
                                // The saved "<table>.pos" string is read as top, left, bottom and
                                // right, with bottom and right one past the content. For
                                // "50,60,150,260" the content runs from (60,50) to (259,149).
                                const CComVariant& text = layout[std::u16string(table) + u".pos"];
                                int n[4] = {};
                                std::sscanf(CComBSTR(text.bstrVal).utf8().c_str(), "%d,%d,%d,%d", &n[0],
                                            &n[1], &n[2], &n[3]);
                                EXPECT_EQ(Content(table),
                                          QRect(QPoint(n[1], n[0]), QPoint(n[3] - 1, n[2] - 1)))
                                    << CComBSTR(table).utf8();
                            }
                    // A save into a fresh bag must still succeed, so the editor can write its
                    // layout after whatever the bag did.
                    SweepBag* after = nullptr;
                    CComPtr<SweepBag> again = MakeBag(after);
                    EXPECT_EQ(persist->Save(again.get(), TRUE, TRUE), S_OK);
                }
                // The run's last reference to the editor's persistence goes before deferred
                // deletes are delivered, so its windows can be deleted now.
                persist.Release();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ++runs;
            }
    std::printf("layout bag sweep: %d runs\n", runs);
}

} // namespace

namespace
{

using HostileFontPut = EditorFixture;

// A font the client sized so that its height in pixels lands one past the largest, put by
// value and by reference: the editor takes it or refuses it.
TEST_F(HostileFontPut, AFontSizedAtTheEdgeOfTheHeightsIsTakenOrRefused)
{
    hostile::Watchdog watchdog;
    Open(kChainSchema, {"A", "B"});
    // The vertical resolution of the screen, which turns a font's point size into a height in
    // pixels.
    const HDC screen = uilib::GetDC(nullptr);
    const int dpi = uilib::GetDeviceCaps(screen, uilib::LOGPIXELSY);
    uilib::ReleaseDC(nullptr, screen);
    ASSERT_GT(dpi, 0);
    // A CY holds points times 10000, and a height in pixels is points times dpi over 72. So
    // 2147483648 times 72 over dpi points gives a height one past the largest int. At 96 dpi the
    // size is 2147483648 × 72 × 10000 / 96 = 16106127360000.
    const LONGLONG edge = LONGLONG(std::llround(2147483648.0 * 72.0 * 10000.0 / dpi));
    for (const bool byReference : {false, true}) {
        SCOPED_TRACE(byReference ? "by reference" : "by value");
        // A 10-point font (CY 100000) of weight 400. Its size is replaced by the edge before the
        // editor sees it.
        FONTDESC description{
            sizeof(FONTDESC), const_cast<LPOLESTR>(u"Serif"), CY{100000}, 400, 0, FALSE, FALSE, FALSE};
        CComPtr<IFontDisp> font;
        ASSERT_EQ(OleCreateFontIndirect(&description, IFontDisp::iid, font.out()), S_OK);
        CComPtr<IFont> sized;
        ASSERT_EQ(font->QueryInterface(IFont::iid, reinterpret_cast<void**>(sized.out())), S_OK);
        ASSERT_EQ(sized->put_Size(CY{edge}), S_OK);
        const HRESULT hr = byReference ? editor_->putref_Font(font.get()) : editor_->put_Font(font.get());
        // Any failure other than E_INVALIDARG counts as neither taking nor refusing the font.
        EXPECT_TRUE(SUCCEEDED(hr) || hr == E_INVALIDARG) << std::hex << hr;
        // The repaint draws with whatever font the editor kept.
        Surface()->repaint();
    }
}

} // namespace
