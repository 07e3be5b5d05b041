// Rows of the window library's objects that are no windows: the font saved into and loaded
// from a client's stream, and the enumerator of a connection point's sinks.
#include "client_calls_rows.h"

#include "uilib/ole_font.h"

#include "com/enumerator.h"

#include <gtest/gtest.h>

namespace clientrows
{
namespace
{

CComPtr<IUnknown> Font(Clients&)
{
    FONTDESC description{
        sizeof(FONTDESC), const_cast<LPOLESTR>(u"Sans"), CY{100000}, 400, 0, FALSE, FALSE, FALSE};
    CComPtr<IPersistStream> font;
    EXPECT_EQ(OleCreateFontIndirect(&description, IPersistStream::iid, reinterpret_cast<void**>(font.out())),
              S_OK);
    return CComPtr<IUnknown>(font.get());
}

// The font's properties changed meanwhile: what it saves or loads is the caller's concern.
void ReshapeFont(IUnknown* object, Clients&)
{
    CComPtr<IFont> font;
    object->QueryInterface(IFont::iid, font.out());
    font->put_Bold(TRUE);
    font->put_Name(CComBSTR(u"Serif"));
}

using Connections = com::Enumerator<IEnumConnections, com::CopyConnectData, com::ObjectRoot>;

// Three sinks of the case, as a connection point lists them.
CComPtr<IUnknown> ConnectionsOf(Clients& clients)
{
    auto items = std::make_shared<Connections::Items>();
    for (DWORD cookie = 1; cookie <= 3; ++cookie) {
        IUnknown* sink = clients.Sink();
        sink->AddRef();
        items->items.push_back({sink, cookie});
    }
    CComPtr<IEnumConnections> listed;
    EXPECT_EQ(Connections::Make(std::move(items), &listed), S_OK);
    return CComPtr<IUnknown>(listed.get());
}

} // namespace

std::vector<Row> WindowLibraryRows()
{
    const char* const font = "(anonymous namespace)::OleFont";
    return {
        {font, "Save into a client's stream", Font,
         [](IUnknown* o, Clients& c, Kept&) { return As<IPersistStream>(o)->Save(c.Stream(), TRUE); },
         ReshapeFont},
        {font, "Load from a client's stream", Font,
         [](IUnknown* o, Clients& c, Kept&) { return As<IPersistStream>(o)->Load(c.Stream()); }, ReshapeFont},
        {"com::Enumerator<IEnumConnections, com::CopyConnectData, com::ObjectRoot, CONNECTDATA>", "Next",
         ConnectionsOf,
         [](IUnknown* o, Clients&, Kept& kept) {
             CONNECTDATA connection{};
             ULONG fetched = 0;
             const HRESULT hr = As<IEnumConnections>(o)->Next(1, &connection, &fetched);
             kept.Take(connection.pUnk);
             return hr;
         },
         [](IUnknown* o, Clients&) {
             As<IEnumConnections>(o)->Reset();
             As<IEnumConnections>(o)->Skip(1);
         }},
    };
}

} // namespace clientrows
