// A client's object that answers success with no pointer when asked for any interface but
// IUnknown: a caller that takes success for a pointer reads through null.
#pragma once

#include "counted_client.h"

namespace comtest
{

class EmptyAnswers final : public FreeingClient<IUnknown>
{
  public:
    // `refs`: none for an object handed straight to a smart pointer, one for one attached.
    explicit EmptyAnswers(ULONG refs) : FreeingClient(refs) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        const HRESULT hr = FreeingClient::QueryInterface(iid, object);
        return hr == E_NOINTERFACE ? S_OK : hr;
    }
};

} // namespace comtest
