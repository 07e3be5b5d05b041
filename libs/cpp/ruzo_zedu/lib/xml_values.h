// One value in one element, read back with its type: a VARIANT as a typed value (its type
// name in "VariantType", a date marked by "xsi:type" dateTime), an object as an object value
// (its XML type name in "xsi:type", its content written by the object itself), and the
// "version" attribute of an object's content. Objects are made again only from the classes
// allowed for it in this process (AllowXmlObjectClass); any other type name is refused.
// Every function raises its failures as _com_error.
#pragma once

#include "xml_interfaces.h"

#include "com/ptr.h"

#include <optional>
#include <string>

namespace _xml_util
{

// E_UNEXPECTED for a type without a name (errors, 64-bit integers, arrays, references).
std::u16string VariantTypeName(const VARIANT& value);
// Compared ignoring case; E_UNEXPECTED for an unknown name.
VARTYPE VariantTypeFromName(std::u16string_view name);

void WriteTypedValue(xmlNode* element, const VARIANT& value, IUnknown* context);
void ReadTypedValue(xmlNode* element, VARIANT* value, IXmlObjectFactory* factory, IUnknown* context);

void WriteObjectValue(xmlNode* element, ISPersistXml* object, IUnknown* context);
// None for a missing element, or one with neither a known id nor a type.
CComPtr<ISPersistXml> ReadObjectValue(xmlNode* element, IXmlObjectFactory* factory, IUnknown* context);
// The factory first, then the allowed classes; CLASS_E_CLASSNOTAVAILABLE for anything else.
CComPtr<ISPersistXml> CreateObjectFromTypeName(IXmlObjectFactory* factory, std::u16string_view typeName,
                                               const std::optional<std::u16string>& version);

// A class that object values may create, by the XML type name of its ProgID, in process.
using XmlObjectCreator = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);
void AllowXmlObjectClass(REFCLSID clsid, XmlObjectCreator create);
// Whether an object value of this XML type name is made again without a factory.
bool IsXmlTypeCreatable(std::u16string_view typeName);

// Nothing for an empty version; E_INVALIDARG for a missing element.
void WriteVersionAttribute(xmlNode* element, IUnknown* context, std::u16string_view version);
std::optional<std::u16string> ReadVersionAttribute(xmlNode* element, IUnknown* context);

} // namespace _xml_util
