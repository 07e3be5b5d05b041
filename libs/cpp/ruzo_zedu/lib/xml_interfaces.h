// The interfaces of XML persistence: an object that writes itself into an element and
// reads itself back, the element handed to it, the serialisation context of one load or
// save, and the factory that makes objects by their XML type name.
#pragma once

#include "com/interfaces.h"

typedef struct _xmlNode xmlNode;

// An element of a document being written or read. Handed to ISPersistXml as an
// interface; the node lives as long as the document, which outlives the call.
struct IXmlElementNode : IUnknown {
    static constexpr IID iid = com::Guid("{6A1E0C41-7D3B-4F0E-9C55-2B8F1D6E7A10}");
    virtual xmlNode* Node() = 0;
};

struct ISPersistXml : IUnknown {
    static constexpr IID iid = com::Guid("{F5A84C20-95EE-11D4-8A35-00C0DF24307F}");
    // A task-memory block of interface ids that the caller frees.
    virtual HRESULT GetInterfaces(ULONG* count, IID** ids) = 0;
    virtual HRESULT GetXmlTypeName(BSTR* name) = 0;
    virtual HRESULT SaveXml(IUnknown* element, LONG flags, IUnknown* context) = 0;
    virtual HRESULT LoadXml(IUnknown* element, IUnknown* context) = 0;
    virtual HRESULT GetXmlVersion(LONG* version) = 0;
};

// Creates objects by XML type name; CLASS_E_CLASSNOTAVAILABLE for a type it does not make.
struct IXmlObjectFactory : IUnknown {
    static constexpr IID iid = com::Guid("{FBCC73B4-B3F6-11D4-9E2E-00902741EE80}");
    virtual HRESULT CreateObject(BSTR typeName, BSTR version, REFIID iid, void** object) = 0;
};

// The context of one load or save: objects by id.
struct ISerializationContext : IUnknown {
    static constexpr IID iid = com::Guid("{129797BE-4E40-47A6-89CE-3D9A1ADF7BB9}");
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    virtual HRESULT FindObject(LONG id, IUnknown** object) = 0;
    virtual HRESULT RegisterObject(LONG id, IUnknown* object) = 0;
};

// Bits of ISerializationContextEx::GetFlags.
constexpr LONG XmlContextOmitEmptyText = 1;
constexpr LONG XmlContextSharedByContentId = 2;
constexpr LONG XmlContextKeepsVersion = 4;

// What a context may offer besides: ids, flags, shared content, a factory and the
// version of the document. The reserved slots are members this library never calls.
struct ISerializationContextEx : IUnknown {
    static constexpr IID iid = com::Guid("{5E9F5FBF-8470-44A1-AC51-636261B917F2}");
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT GetObjectId(IUnknown* object, LONG* id) = 0;
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    virtual HRESULT Reserved10() = 0;
    virtual HRESULT Reserved11() = 0;
    virtual HRESULT Reserved12() = 0;
    virtual HRESULT Reserved13() = 0;
    virtual HRESULT Reserved14() = 0;
    virtual HRESULT Reserved15() = 0;
    virtual HRESULT Reserved16() = 0;
    virtual HRESULT GetFlags(LONG* flags) = 0;
    virtual HRESULT Reserved18() = 0;
    virtual HRESULT Reserved19() = 0;
    virtual HRESULT GetDefaultFactory(IXmlObjectFactory** factory) = 0;
    virtual HRESULT GetContentId(IUnknown* object, LONG* id) = 0;
    virtual HRESULT FindObjectByContentId(LONG id, IUnknown** object) = 0;
    virtual HRESULT RegisterObject(LONG id, IUnknown* object) = 0;
    virtual HRESULT GetVersion(BSTR* version) = 0;
    virtual HRESULT SetVersion(BSTR version) = 0;
};

// The class of the serialisation context that the settings key creates for each call.
inline constexpr CLSID CLSID_SerializationContext = com::Guid("{C6C4ECA7-6BBF-4149-AC58-F74D7601777C}");

inline constexpr IID IID_IMarshal = com::Guid("{00000003-0000-0000-C000-000000000046}");
