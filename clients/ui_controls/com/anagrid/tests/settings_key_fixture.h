// The settings key's tests: a fresh key of the registered class, and a key's XML text.
#pragma once

#include "anagrid_fixture.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"

#include <string>

class SettingsKeyFixture : public AnagridFixture
{
  protected:
    CComPtr<ISRegistryKey> newKey() { return create<ISRegistryKey>(kRegistryKeyProgId); }

    static std::u16string xmlOf(ISRegistryKey* key)
    {
        CComBSTR text;
        EXPECT_EQ(key->SaveToXML(&text), S_OK);
        return std::u16string(text.view());
    }
};
