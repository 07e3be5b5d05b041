// A client that hands the editor objects of its own besides the model (a font by
// putref_Font, an undo manager): they are clients' objects like the model's, so the editor
// asks them nothing inside a paint, and an answer of success with no interface is taken as
// not giving it.
#include "editor_fixture.h"

#include "com/font.h"
#include "com/tests/empty_answers.h"
#include "testmain/watchdog.h"
#include "uilib/ole_font.h"

#include <QPointer>

#include <atomic>
#include <functional>

namespace
{

// A client's font: it lends the handle of a real font, and runs the test's code at every
// call the editor makes of it.
class ClientFont final : public IFontDisp, public IFont
{
  public:
    // Builds the client's font over a real font made from a fixed description. On failure it
    // returns an empty pointer and leaves *self as it was. refs_ starts at 0, so *self has no
    // reference of its own and stays usable only while a reference such as the returned one is
    // held.
    static CComPtr<IFontDisp> Make(ClientFont** self)
    {
        CComPtr<IFont> real;
        FONTDESC description{sizeof(FONTDESC),
                             const_cast<LPOLESTR>(u"Sans"),
                             CY{100000},
                             FW_NORMAL,
                             DEFAULT_CHARSET,
                             FALSE,
                             FALSE,
                             FALSE};
        if (FAILED(OleCreateFontIndirect(&description, IFont::iid, reinterpret_cast<void**>(real.out()))))
            return {};
        auto* font = new ClientFont(real);
        *self = font;
        CComPtr<IFontDisp> held(static_cast<IFontDisp*>(font));
        return held;
    }

    // Every query counts as a call of the client and may run the test's hook, failing ones
    // included. Asking for IFont while noInterface is set answers S_OK with *object left null and
    // takes no reference. IUnknown, IDispatch and IFontDisp all hand out the IFontDisp base, so
    // identity comparisons see one object.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        Called();
        *object = nullptr;
        if (iid == IFont::iid) {
            if (noInterface)
                return S_OK; // success with no pointer
            *object = static_cast<IFont*>(this);
        } else if (iid == IUnknown::iid || iid == IDispatch::iid || iid == IFontDisp::iid) {
            *object = static_cast<IFontDisp*>(this);
        } else {
            return E_NOINTERFACE;
        }
        // A reference is taken only when a pointer is handed out, which keeps the count matched by
        // the caller's Release.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    // Deletes the font at zero. The count is read from the decrement, not reloaded, because the
    // object may already be gone.
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    // Reports no type info and Invoke fails, so the font's properties can be read only through the
    // IFont vtable.
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // Reads and Clone, IsEqual and QueryTextMetrics pass through Called and count. Writes and the
    // SetRatio, AddRefHfont, ReleaseHfont and SetHdc calls only forward, so calls measures what
    // the editor asks, not what it sets.
    HRESULT get_Name(BSTR* v) override { return Called(), real_->get_Name(v); }
    HRESULT put_Name(BSTR v) override { return real_->put_Name(v); }
    HRESULT get_Size(CY* v) override { return Called(), real_->get_Size(v); }
    HRESULT put_Size(CY v) override { return real_->put_Size(v); }
    HRESULT get_Bold(BOOL* v) override { return Called(), real_->get_Bold(v); }
    HRESULT put_Bold(BOOL v) override { return real_->put_Bold(v); }
    HRESULT get_Italic(BOOL* v) override { return Called(), real_->get_Italic(v); }
    HRESULT put_Italic(BOOL v) override { return real_->put_Italic(v); }
    HRESULT get_Underline(BOOL* v) override { return Called(), real_->get_Underline(v); }
    HRESULT put_Underline(BOOL v) override { return real_->put_Underline(v); }
    HRESULT get_Strikethrough(BOOL* v) override { return Called(), real_->get_Strikethrough(v); }
    HRESULT put_Strikethrough(BOOL v) override { return real_->put_Strikethrough(v); }
    HRESULT get_Weight(SHORT* v) override { return Called(), real_->get_Weight(v); }
    HRESULT put_Weight(SHORT v) override { return real_->put_Weight(v); }
    HRESULT get_Charset(SHORT* v) override { return Called(), real_->get_Charset(v); }
    HRESULT put_Charset(SHORT v) override { return real_->put_Charset(v); }
    HRESULT get_hFont(HFONT* v) override { return Called(), real_->get_hFont(v); }
    HRESULT Clone(IFont** copy) override { return Called(), real_->Clone(copy); }
    HRESULT IsEqual(IFont* other) override { return Called(), real_->IsEqual(other); }
    HRESULT SetRatio(LONG a, LONG b) override { return real_->SetRatio(a, b); }
    HRESULT QueryTextMetrics(TEXTMETRICW* m) override { return Called(), real_->QueryTextMetrics(m); }
    HRESULT AddRefHfont(HFONT f) override { return real_->AddRefHfont(f); }
    HRESULT ReleaseHfont(HFONT f) override { return real_->ReleaseHfont(f); }
    HRESULT SetHdc(HDC dc) override { return real_->SetHdc(dc); }

    bool noInterface = false;
    int calls = 0;
    // Runs at most once: Called moves it out and clears it before calling it. A font call made
    // from inside the hook therefore finds it empty.
    std::function<void()> onCall;

  private:
    explicit ClientFont(CComPtr<IFont> real) : real_(std::move(real)) {}
    void Called()
    {
        ++calls;
        if (onCall) {
            auto once = std::move(onCall);
            onCall = nullptr;
            once();
        }
    }

    std::atomic<ULONG> refs_{0};
    CComPtr<IFont> real_;
};

class ClientFontTest : public EditorFixture
{
  protected:
    // Stops a run that hangs inside the editor, for example in a loop started from a paint.
    const testmain::Watchdog watchdog_{"the editor"};
};

} // namespace

// The put's result is not checked; either answer is accepted. What is required is that the repaint
// with this font runs through and table A still has its window.
TEST_F(ClientFontTest, FontAnsweringSuccessWithNoInterfaceIsNoFont)
{
    Open(kChainSchema);
    for (const bool byCopy : {true, false}) {
        SCOPED_TRACE(byCopy ? "put_Font" : "putref_Font");
        ClientFont* self = nullptr;
        const CComPtr<IFontDisp> font = ClientFont::Make(&self);
        ASSERT_TRUE(font);
        // Set before the font is handed over, so the editor's first IFont query already gets
        // success with a null pointer.
        self->noInterface = true;
        const HRESULT hr = byCopy ? editor_->put_Font(font.get()) : editor_->putref_Font(font.get());
        (void)hr;
        Surface()->repaint();
        EXPECT_NE(Window(u"A"), nullptr);
    }
}

// What the client's font does when the editor calls it while a picture of the editor is
// taken: the paint asks the client nothing, so nothing of this runs inside it.
TEST_F(ClientFontTest, PaintAsksTheClientsFontNothing)
{
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // The acts range from doing nothing to releasing the editor completely. Each act runs only if
    // the font is called during the paints.
    const Case cases[] = {
        {"answers", [] {}},
        {"runs the event loop", [] { QApplication::processEvents(); }},
        {"hides the editor", [this] { host_.hide(); }},
        {"lets the editor go",
         [this] {
             // Unadvise, model, control, then editor. self_ is nulled so the cleanup below skips
             // this editor and the surface is grabbed once more.
             events_.Unadvise();
             editor_->put_Model(nullptr);
             host_.ReleaseControl();
             editor_.Release();
             self_ = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown again each round because the "hides the editor" act may have hidden the host.
        host_.show();
        Open(kChainSchema);
        ClientFont* self = nullptr;
        const CComPtr<IFontDisp> font = ClientFont::Make(&self);
        ASSERT_TRUE(font);
        ASSERT_EQ(editor_->putref_Font(font.get()), S_OK);
        // Lets the reads the font put causes outside any paint run before counting starts.
        QApplication::processEvents();
        // The act may free the surface or the table, so both are guarded pointers.
        const QPointer<QWidget> surface = Surface();
        const QPointer<QWidget> table = Window(u"A");
        ASSERT_TRUE(surface && table);
        // Counting starts here, so only calls made during the paints below are counted.
        self->calls = 0;
        self->onCall = c.act;
        surface->repaint();
        if (table)
            table->repaint();
        if (!self_ && surface)
            surface->grab();
        EXPECT_EQ(self->calls, 0) << "calls of the client's font inside a paint";
        // Cleared so that teardown's own font calls do not run the act.
        self->onCall = nullptr;
        // Deferred deletions run before teardown and again after it, so widgets the release freed
        // are gone before the next round.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (self_) {
            editor_->put_Model(nullptr);
            events_.Unadvise();
            host_.ReleaseControl();
            editor_.Release();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ClientFontTest, UndoManagerAnsweringSuccessWithNoInterfaceIsRefused)
{
    Open(kChainSchema);
    // Neither the put's refusal nor the read below depends on anything but the editor's handling
    // of this object.
    const CComPtr<IUnknown> manager(new comtest::EmptyAnswers(0));
    EXPECT_TRUE(FAILED(editor_->put_UndoManager(manager.get())));
    // The container's own manager may show; the refused one is not held.
    CComPtr<IUnknown> held;
    // The result is ignored: the container may or may not supply a manager of its own. Only that
    // the refused one is not returned is checked.
    editor_->get_UndoManager(&held);
    EXPECT_NE(held.get(), manager.get());
}
