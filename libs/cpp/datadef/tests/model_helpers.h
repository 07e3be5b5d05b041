// Makers of the model's objects for the tests, each as the interface the test talks to.
#pragma once

#include "datadef/simple_model.h"

#include "com/ptr.h"
#include "com/utf.h"

#include <gtest/gtest.h>

#include <string>

template <class I> CComPtr<I> made(HRESULT (*creator)(IDispatch**))
{
    CComPtr<IDispatch> object;
    EXPECT_EQ(creator(&object), S_OK);
    CComPtr<I> result;
    EXPECT_EQ(object.QueryInterface(result), S_OK);
    return result;
}

inline CComPtr<IQZXField> newField(std::u16string_view name = {})
{
    auto field = made<IQZXField>(datadef::CreateSimpleField);
    if (!name.empty())
        field->put_Name(CComBSTR(name));
    return field;
}

inline std::u16string text(BSTR s)
{
    return s ? std::u16string(s, SysStringLen(s)) : std::u16string();
}
