// A recording stand-in for the repository client: every call is written to a shared log
// as "Interface.Method(arguments)", so tests can check which calls the helpers make and in
// what order. Behaviour is set through the fields of Repository.
#pragma once

#include "repository/repository_interfaces.h"

#include "com/ptr.h"
#include "com/utf.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace recording
{

struct Object {
    LONG id = 0;
    LONG parentId = 0;
    std::u16string name;
    std::u16string cuid;
    std::u16string progId = u"QuarzelEnterprise.Report";
    int files = 0;
};

struct Repository {
    std::vector<std::string> log;
    std::vector<Object> objects;
    bool knowsVersion = false;
    LONG version = 0;
    bool pluginNeedsLoading = false;
    HRESULT filesAddResult = S_OK;
    int infoStoreRequests = 0;
    bool silentService = false; // GetService succeeds with no object
    std::vector<std::u16string> addedPaths;
};

// IDispatch of a stand-in that is only called through its interface.
template <class I> struct NoDispatch : I {
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// A new session over `repository`, which must outlive it.
CComPtr<IEnterpriseSession> MakeSession(Repository& repository);

} // namespace recording
