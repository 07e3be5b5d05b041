// The settings key's tests: a fresh key of the registered class, a key's XML text, the tree
// as the registry keeps it, and a key read back from the registry.
#pragma once

#include "anagrid_fixture.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"

#include "com/error_info.h"
#include "com/utf.h"

#include <string>
#include <vector>

class SettingsKeyFixture : public AnagridFixture
{
  protected:
    CComPtr<ISRegistryKey> newKey() { return create<ISRegistryKey>(kRegistryKeyProgId); }

    // Puts `object` as the value `name`, by reference: the one form a key takes an object in.
    static HRESULT putObject(ISRegistryKey* key, const CComBSTR& name, IUnknown* object)
    {
        VARIANT value{};
        value.vt = VT_UNKNOWN | VT_BYREF;
        value.ppunkVal = &object;
        return key->put_Value(name, &value);
    }

    static std::u16string xmlOf(ISRegistryKey* key)
    {
        CComBSTR text;
        EXPECT_EQ(key->SaveToXML(&text), S_OK);
        return std::u16string(text.view());
    }

    // Location, values as the registry keeps them (text) and sub-keys, the whole tree.
    static std::u16string registryView(ISRegistryKey* key, int level = 0)
    {
        std::u16string view(size_t(level), u' ');
        CComBSTR company, name;
        key->get_CompanyKey(&company);
        key->get_KeyName(&name);
        view += u"[" + std::u16string(company.view()) + u"|" + std::u16string(name.view()) + u"]\n";
        CComPtr<IEnumBSTR> names;
        key->EnumValueName(&names);
        for (CComBSTR value; names->Next(1, &value, nullptr) == S_OK; value = CComBSTR()) {
            CComBSTR stored;
            key->get_StringValue(value, &stored);
            view += std::u16string(value.view()) + u"=" + std::u16string(stored.view()) + u"\n";
        }
        CComPtr<IEnumBSTR> subKeys;
        key->EnumSubKeyName(&subKeys);
        for (CComBSTR subName; subKeys->Next(1, &subName, nullptr) == S_OK; subName = CComBSTR()) {
            CComPtr<ISRegistryKey> sub;
            key->get_SubKey(subName, &sub);
            view += std::u16string(subName.view()) + u":\n" + (sub ? registryView(sub, level + 1) : u"");
        }
        return view;
    }

    // A fresh key at the same location, with the tree of sub-keys and the values the registry
    // holds there.
    CComPtr<ISRegistryKey> readFromRegistry(ISRegistryKey* saved)
    {
        CComPtr<ISRegistryKey> fresh = newKey();
        CComBSTR company, name;
        saved->get_CompanyKey(&company);
        saved->get_KeyName(&name);
        EXPECT_EQ(fresh->put_CompanyKey(company), S_OK);
        EXPECT_EQ(fresh->put_KeyName(name), S_OK);
        std::vector<CComPtr<ISRegistryKey>> pending{fresh};
        while (!pending.empty()) {
            CComPtr<ISRegistryKey> key = pending.back();
            pending.pop_back();
            EXPECT_EQ(key->LoadSubKeys(), S_OK) << lastError();
            CComPtr<IEnumBSTR> subKeys;
            key->EnumSubKeyName(&subKeys);
            for (CComBSTR subName; subKeys->Next(1, &subName, nullptr) == S_OK; subName = CComBSTR()) {
                CComPtr<ISRegistryKey> sub;
                key->get_SubKey(subName, &sub);
                pending.push_back(sub);
            }
        }
        // The values of the whole tree.
        EXPECT_EQ(fresh->LoadFromRegistry(), S_OK) << lastError();
        return fresh;
    }

    static std::string lastError()
    {
        CComPtr<IErrorInfo> info;
        CComBSTR description;
        if (GetErrorInfo(0, &info) == S_OK && info)
            info->GetDescription(&description);
        return com::ToUtf8(std::u16string(description.view()));
    }
};
