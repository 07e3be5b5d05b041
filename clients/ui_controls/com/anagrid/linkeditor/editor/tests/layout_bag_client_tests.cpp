// A host whose property bag runs the client's code while the editor loads or saves its
// layout: a table the client removes meanwhile takes only its own place with it.
#include "editor_fixture.h"

#include "com/property_bag.h"
#include "com/tests/counted_client.h"
#include "ruzo_zedu/lib/property_bag.h"
#include "testmain/watchdog.h"

#include <functional>
#include <map>
#include <string>

namespace
{

// A bag over one of our own that runs the test's code once, at the first read or write of a
// table's place.
class ClientBag final : public comtest::FreeingClient<IPropertyBag>
{
  public:
    explicit ClientBag(CComPtr<IPropertyBag> inner) : FreeingClient(0), inner_(std::move(inner)) {}
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override
    {
        const std::u16string read(name);
        if (onTableRead && read != u"ShowOption") {
            auto once = std::move(onTableRead);
            onTableRead = nullptr;
            once(read);
        }
        return inner_->Read(name, value, log);
    }
    HRESULT Write(LPCOLESTR name, VARIANT* value) override
    {
        const HRESULT hr = inner_->Write(name, value);
        const std::u16string written(name);
        if (onTableWritten && written != u"ShowOption") {
            auto once = std::move(onTableWritten);
            onTableWritten = nullptr;
            once(written);
        }
        return hr;
    }

    std::function<void(const std::u16string&)> onTableRead, onTableWritten;

  private:
    ~ClientBag() override = default;
    CComPtr<IPropertyBag> inner_;
};

class LayoutBagClient : public EditorFixture
{
  protected:
    const testmain::Watchdog watchdog_{"the editor"};
};

} // namespace

TEST_F(LayoutBagClient, ATableRemovedWhileItsPlaceIsReadLeavesTheOthersAtTheirOwn)
{
    Open(kChainSchema);
    CComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(editor_->QueryInterface(IPersistPropertyBag::iid, reinterpret_cast<void**>(persist.out())),
              S_OK);
    CComPtr<IPropertyBag> saved;
    ASSERT_EQ(propertybag::CreatePropertyBag(reinterpret_cast<IPropertyBag**>(saved.out())), S_OK);
    ASSERT_EQ(persist->Save(saved.get(), FALSE, TRUE), S_OK);
    const char16_t* names[] = {u"A", u"B", u"C", u"D"};
    std::map<std::u16string, QRect> places;
    for (const char16_t* name : names) {
        ASSERT_NE(Window(name), nullptr);
        places[name] = Content(name);
    }
    const CComPtr<ClientBag> bag(new ClientBag(saved));
    std::u16string removed;
    bag->onTableRead = [&](const std::u16string& name) {
        // The first table whose place ("<id>.pos") is read goes from the model.
        removed = name.substr(0, name.rfind(u".pos"));
        const CComPtr<IVLTable> gone = schema_->Table(removed);
        ASSERT_TRUE(gone);
        model_->RemoveTable(gone.get());
    };
    EXPECT_EQ(persist->Load(bag.get(), nullptr), S_OK);
    ASSERT_FALSE(removed.empty()) << "no table's place was read";
    EXPECT_EQ(Window(removed.c_str()), nullptr);
    for (const char16_t* name : names) {
        if (removed == name)
            continue;
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        ASSERT_NE(Window(name), nullptr);
        EXPECT_EQ(Content(name), places[name]) << "the table took another's place";
    }
}

TEST_F(LayoutBagClient, ATableRemovedWhileItsPlaceIsWrittenLeavesTheOthersSaved)
{
    Open(kChainSchema);
    CComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(editor_->QueryInterface(IPersistPropertyBag::iid, reinterpret_cast<void**>(persist.out())),
              S_OK);
    CComPtr<IPropertyBag> inner;
    ASSERT_EQ(propertybag::CreatePropertyBag(reinterpret_cast<IPropertyBag**>(inner.out())), S_OK);
    const CComPtr<ClientBag> bag(new ClientBag(inner));
    std::u16string removed;
    bag->onTableWritten = [&](const std::u16string& name) {
        removed = name.substr(0, name.rfind(u".pos"));
        const CComPtr<IVLTable> gone = schema_->Table(removed);
        ASSERT_TRUE(gone);
        model_->RemoveTable(gone.get());
    };
    EXPECT_EQ(persist->Save(bag.get(), FALSE, TRUE), S_OK);
    ASSERT_FALSE(removed.empty()) << "no table's place was written";
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) {
        if (removed == name)
            continue;
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        ASSERT_NE(Window(name), nullptr);
        CComVariant place;
        EXPECT_EQ(inner->Read((std::u16string(name) + u".pos").c_str(), &place, nullptr), S_OK)
            << "the place of a table still shown was not saved";
    }
}
