/*
 * Copies a model's string collection into a list of texts through its enumerator.
 */
#include "string_collection.h"

#include "com/ptr.h"
#include "com/task_memory.h"

namespace fieldrange
{
QStringList CollectionTexts(const uilib::CallOut&, IFREStringCollection* collection)
{
    QStringList texts;
    CComPtr<IUnknown> unknown;
    CComPtr<IEnumString> strings;
    if (FAILED(collection->get__NewEnum(&unknown)) || !unknown || FAILED(unknown.QueryInterface(strings)))
        return texts;
    LPOLESTR text = nullptr;
    ULONG fetched = 0;
    // Asks for one text at a time and stops on S_FALSE, on failure or when nothing came back; a
    // null text becomes an empty string.
    while (strings->Next(1, &text, &fetched) == S_OK && fetched == 1) {
        texts.push_back(text ? QString::fromUtf16(text) : QString());
        CoTaskMemFree(text);
        text = nullptr;
    }
    return texts;
}
} // namespace fieldrange
