#include "sizer_cursors.h"

#include "uilib/resource_cursor.h"

#include <QCoreApplication>
#include <QCursor>

#include <memory>
#include <optional>

namespace gridengine
{

namespace
{

struct Table {
    HINSTANCE module = nullptr;
    bool loaded = false;
    std::optional<QCursor> cursors[5];
};

Table& table()
{
    // Made once and never destroyed: a cursor outliving the application must not be
    // destroyed after it at process exit.
    static Table* const instance = new Table;
    return *instance;
}

} // namespace

void SetSizerCursorModule(HINSTANCE module)
{
    Table& t = table();
    t.module = module;
    t.loaded = false;
    // Without the application (the module unloading at exit) cursors are left as they are.
    if (QCoreApplication::instance())
        for (auto& cursor : t.cursors)
            cursor.reset();
}

const QCursor* GetSizerCursor(SizerCursor which)
{
    Table& t = table();
    if (!t.loaded && t.module) {
        t.loaded = true;
        for (int i = 0; i < 5; ++i)
            t.cursors[i] = uilib::LoadCursorResource(t.module, kSizerCursorNames[i]);
    }
    const auto& cursor = t.cursors[int(which)];
    return cursor ? &*cursor : nullptr;
}

} // namespace gridengine
