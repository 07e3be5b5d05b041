/*
 * Exposes a Grvocx engine's record cursor as a late-bound COM object. A constant member table ties
 * each name and dispid to a parameter list and an IGrvocxRecords method. EngineObject forwards
 * every method to its bound engine inside ComCall, which turns exceptions into HRESULTs with error
 * information. CreateGrvocxDispatch makes the object, binds the engine and hands out its
 * IDispatch.
 */
#include "grvocx/com/grvocx_dispatch.h"

#include "grvocx/com/com_errors.h"

#include <com/object.h>
#include <com/ptr.h>
#include <com/utf.h>

namespace grvocx
{

namespace
{

using namespace com::dispatch;

constexpr Param keyIn[] = {{u"key", VT_BSTR, In}};
constexpr Param stepsIn[] = {{u"steps", VT_I4, In}};
constexpr Param longOut[] = {{u"result", VT_I4, Out | Retval}};
constexpr Param textOut[] = {{u"result", VT_BSTR, Out | Retval}};
constexpr Param nameIn[] = {{u"name", VT_BSTR, In}, {u"result", VT_BSTR, Out | Retval}};
constexpr Param nameValueIn[] = {{u"name", VT_BSTR, In}, {u"value", VT_BSTR, In}};
// Parameters are listed in declared order. An Out | Retval entry is the member's dispatch result,
// not an argument.
constexpr Member members[] = {
    {u"Found", dispid::Found, Method, longOut, ThunkOf<&IGrvocxRecords::Found>},
    {u"GetEntityId", dispid::GetEntityId, Method, textOut, ThunkOf<&IGrvocxRecords::GetEntityId>},
    {u"NextRecord", dispid::NextRecord, Method, stepsIn, ThunkOf<&IGrvocxRecords::NextRecord>},
    {u"SeekEntity", dispid::SeekEntity, Method, keyIn, ThunkOf<&IGrvocxRecords::SeekEntity>},
    {u"GetField", dispid::GetField, Method, nameIn, ThunkOf<&IGrvocxRecords::GetField>},
    {u"SetField", dispid::SetField, Method, nameValueIn, ThunkOf<&IGrvocxRecords::SetField>},
    {u"EndOfRecords", dispid::EndOfRecords, Method, longOut, ThunkOf<&IGrvocxRecords::EndOfRecords>},
};
constexpr InterfaceTable table{IGrvocxRecords::iid, u"IGrvocxRecords", members};

constexpr char16_t kSource[] = u"Grvocx";

class EngineObject : public com::ObjectRoot, public com::DispatchImpl<IGrvocxRecords, table>
{
  public:
    void* FindInterface(REFIID iid)
    {
        // IDispatch is answered through the IGrvocxRecords interface.
        return com::FindIn<EngineObject, IGrvocxRecords, com::Via<IDispatch, IGrvocxRecords>>(this, iid);
    }
    void bind(Grvocx& engine) { engine_ = &engine; }

    HRESULT SeekEntity(BSTR key) override
    {
        // The comma operator runs the engine call and then yields S_OK, so only an exception
        // changes the result.
        return ComCall(kSource, [&] { return engine_->SeekEntity(TextOf(key)), S_OK; });
    }
    HRESULT NextRecord(LONG steps) override
    {
        return ComCall(kSource, [&] { return engine_->NextRecord(steps), S_OK; });
    }
    HRESULT EndOfRecords(LONG* atEnd) override
    {
        // A null out pointer is refused before the engine is touched.
        if (!atEnd)
            return E_POINTER;
        return ComCall(kSource, [&] { return *atEnd = engine_->EndOfRecords() ? 1 : 0, S_OK; });
    }
    HRESULT Found(LONG* found) override
    {
        if (!found)
            return E_POINTER;
        return ComCall(kSource, [&] { return *found = engine_->Found() ? 1 : 0, S_OK; });
    }
    HRESULT GetEntityId(BSTR* id) override
    {
        if (!id)
            return E_POINTER;
        // Detach hands the string's ownership to the caller.
        return ComCall(kSource, [&] { return *id = CComBSTR(engine_->GetEntityId()).Detach(), S_OK; });
    }
    HRESULT GetField(BSTR name, BSTR* value) override
    {
        if (!value)
            return E_POINTER;
        return ComCall(kSource,
                       [&] { return *value = CComBSTR(engine_->GetField(TextOf(name))).Detach(), S_OK; });
    }
    HRESULT SetField(BSTR name, BSTR value) override
    {
        return ComCall(kSource, [&] { return engine_->SetField(TextOf(name), TextOf(value)), S_OK; });
    }

  private:
    // Every method uses this pointer without a check, so bind must run first, as
    // CreateGrvocxDispatch does.
    Grvocx* engine_ = nullptr;
};

} // namespace

const com::dispatch::InterfaceTable& GrvocxRecordsTable()
{
    return table;
}

HRESULT CreateGrvocxDispatch(Grvocx& engine, IDispatch** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    com::Object<EngineObject>* object = nullptr;
    if (const HRESULT hr = com::Object<EngineObject>::Make(&object); FAILED(hr))
        return hr;
    object->bind(engine);
    return object->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(result));
}

} // namespace grvocx
