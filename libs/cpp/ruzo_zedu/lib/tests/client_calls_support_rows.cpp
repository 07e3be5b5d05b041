// Rows of the support library's objects: the property bag and the serialisation context.
#include "client_calls_rows.h"

#include "ruzo_zedu/lib/property_bag.h"
#include "ruzo_zedu/lib/xml_context.h"
#include "ruzo_zedu/lib/xml_interfaces.h"

#include "com/utf.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace clientrows
{
namespace
{

// ---- the property bag ----

CComPtr<IPropertyBag> BagWithObject(Clients& clients)
{
    // Stores a client object under "object" and under "other". "object" is the name the rows read
    // and overwrite. The VARIANT is not cleared after Write.
    CComPtr<IPropertyBag> bag;
    EXPECT_EQ(propertybag::CreatePropertyBag(&bag), S_OK);
    for (const char16_t* name : {u"object", u"other"}) {
        VARIANT object = comtest::object(clients.Object());
        bag->Write(name, &object);
    }
    return bag;
}

// Builds a value's name from its number, so 5 gives u"v5".
std::u16string ValueName(int number)
{
    return com::ToUtf16("v" + std::to_string(number));
}

// Forty new values, named on from those written before, and "object" written over.
void ReshapeBag(IUnknown* object, Clients& clients)
{
    // `clients.count` is a running counter kept across calls. With count 0 the loop writes v0 to
    // v39 and leaves count at 40, and a second reshape writes v40 to v79. CheckBag relies on count
    // equalling the number of values written.
    auto* bag = As<IPropertyBag>(object);
    for (const int last = clients.count + 40; clients.count < last; ++clients.count) {
        VARIANT number = comtest::integer(clients.count);
        bag->Write(ValueName(clients.count).c_str(), &number);
    }
    // Overwrites "object" with a fresh client object while the member may still be using the old
    // one.
    VARIANT replaced = comtest::object(clients.Object());
    bag->Write(u"object", &replaced);
}

// The bag holds "object", "other", "added" when the member wrote it, and every value its
// clients wrote, each once, and nothing else.
void CheckBag(IUnknown* object, Clients& clients, Act)
{
    // Flags any duplicate name, and requires "object" and "other" exactly once each. "added" is
    // erased whether it is present or not. Every remaining name must be a vN, so their count must
    // equal `clients.count`, and each vN must read back as a 4-byte integer equal to N. The Act
    // argument is not used.
    auto* bag = As<IPropertyBag>(object);
    std::set<std::u16string> names;
    for (const auto& [name, value] : propertybag::PropertyBagValues(bag))
        EXPECT_TRUE(names.insert(name).second) << "a name twice";
    EXPECT_EQ(names.erase(u"object"), 1u);
    EXPECT_EQ(names.erase(u"other"), 1u);
    names.erase(u"added");
    EXPECT_EQ(names.size(), size_t(clients.count));
    for (int i = 0; i < clients.count; ++i) {
        // Integer values hold no resources, so `read` is not cleared after each read.
        VARIANT read;
        VariantInit(&read);
        EXPECT_EQ(bag->Read(ValueName(i).c_str(), &read, nullptr), S_OK);
        EXPECT_EQ(read.vt, VT_I4);
        EXPECT_EQ(read.lVal, i);
    }
}

// Must equal the class name the built-class list reports.
const char* const propertyBag = "propertybag::(anonymous namespace)::PropertyBag";

std::vector<Row> PropertyBagRows()
{
    return {
        {propertyBag, "Write of a new object", [](Clients& c) { return CComPtr<IUnknown>(BagWithObject(c)); },
         [](IUnknown* o, Clients& c, Kept&) {
             // "added" is a name the bag does not yet hold, unlike the next row, which writes over
             // "object".
             VARIANT object = comtest::object(c.Object());
             return As<IPropertyBag>(o)->Write(u"added", &object);
         },
         ReshapeBag, CheckBag},
        {propertyBag, "Write over an object", [](Clients& c) { return CComPtr<IUnknown>(BagWithObject(c)); },
         [](IUnknown* o, Clients& c, Kept&) {
             VARIANT object = comtest::object(c.Object());
             return As<IPropertyBag>(o)->Write(u"object", &object);
         },
         ReshapeBag, CheckBag},
        {propertyBag, "Read of an object", [](Clients& c) { return CComPtr<IUnknown>(BagWithObject(c)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             // Whatever object reference Read hands back goes into `kept`.
             VARIANT read;
             VariantInit(&read);
             const HRESULT hr = As<IPropertyBag>(o)->Read(u"object", &read, nullptr);
             kept.Take(read);
             return hr;
         },
         ReshapeBag, CheckBag},
        {propertyBag, "Read of an object as another type",
         [](Clients& c) { return CComPtr<IUnknown>(BagWithObject(c)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             VARIANT read;
             VariantInit(&read);
             // Presetting `vt` asks Read to return the value as that type, which may mean
             // converting the stored object.
             read.vt = VT_UNKNOWN;
             const HRESULT hr = As<IPropertyBag>(o)->Read(u"object", &read, nullptr);
             kept.Take(read);
             return hr;
         },
         ReshapeBag, CheckBag},
        {propertyBag, "its values listed (PropertyBagValues)",
         [](Clients& c) { return CComPtr<IUnknown>(BagWithObject(c)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             // The whole list is held by `kept`, so any references inside its values last until
             // the case ends. S_OK is returned because the listing has no result code of its own.
             kept.Hold(propertybag::PropertyBagValues(As<IPropertyBag>(o)));
             return S_OK;
         },
         ReshapeBag, CheckBag},
    };
}

// ---- the serialisation context ----

template <class I> CComPtr<IUnknown> Context(Clients& clients)
{
    // Makes the context for interface I, then registers a client object as id 1 through the base
    // interface, so this works the same for either I. The result of QueryInterface is not checked.
    CComPtr<I> context;
    EXPECT_EQ(_xml_util::CreateBuiltinSerializationContext(I::iid, reinterpret_cast<void**>(context.out())),
              S_OK);
    CComPtr<ISerializationContext> base;
    context.QueryInterface(base);
    base->RegisterObject(1, clients.Object());
    return CComPtr<IUnknown>(context);
}

template <class I> void ReshapeContext(IUnknown* object, Clients& clients)
{
    // Registers ids 1 and 2, then id 1 again, so an id that is already registered is given a new
    // object.
    auto* context = As<I>(object);
    context->RegisterObject(1, clients.Object());
    context->RegisterObject(2, clients.Object());
    context->RegisterObject(1, clients.Object());
}

const char* const serializationContext = "_xml_util::(anonymous namespace)::SerializationContext";

std::vector<Row> ContextRows()
{
    return {
        {serializationContext, "RegisterObject", Context<ISerializationContext>,
         [](IUnknown* o, Clients& c, Kept&) {
             // Id 3 has not been registered by Context, so this adds a new entry.
             return As<ISerializationContext>(o)->RegisterObject(3, c.Object());
         },
         ReshapeContext<ISerializationContext>},
        {serializationContext, "RegisterObject, the one of the extended interface",
         Context<ISerializationContextEx>,
         [](IUnknown* o, Clients& c, Kept&) {
             // Id 1 was already registered by Context, so this call replaces that entry's object.
             return As<ISerializationContextEx>(o)->RegisterObject(1, c.Object());
         },
         ReshapeContext<ISerializationContextEx>},
        {serializationContext, "FindObject", Context<ISerializationContext>,
         [](IUnknown* o, Clients&, Kept& kept) {
             // The object FindObject hands back for id 1 goes into `kept`.
             IUnknown* found = nullptr;
             const HRESULT hr = As<ISerializationContext>(o)->FindObject(1, &found);
             kept.Take(found);
             return hr;
         },
         ReshapeContext<ISerializationContext>},
        {serializationContext, "GetObjectId", Context<ISerializationContextEx>,
         [](IUnknown* o, Clients& c, Kept&) {
             LONG id = 0;
             return As<ISerializationContextEx>(o)->GetObjectId(c.Object(), &id);
         },
         ReshapeContext<ISerializationContextEx>},
        {serializationContext, "GetContentId", Context<ISerializationContextEx>,
         [](IUnknown* o, Clients& c, Kept&) {
             LONG id = 0;
             return As<ISerializationContextEx>(o)->GetContentId(c.Object(), &id);
         },
         ReshapeContext<ISerializationContextEx>},
    };
}

} // namespace

// Property bag rows first, followed by the context rows moved in after them.
std::vector<Row> SupportRows()
{
    std::vector<Row> rows = PropertyBagRows();
    for (Row& row : ContextRows())
        rows.push_back(std::move(row));
    return rows;
}

} // namespace clientrows
