/*
 * Keeps a process-wide list of run-time class records, guarded by a mutex. CS_IMPLEMENT_CLASS
 * fills it during static initialisation, and ReadObject searches it by name. The list and its lock
 * are function-local statics, so they exist before the first registration from any other file's
 * initialiser.
 */
#include "cs/framework/object.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace
{
std::mutex& recordsLock()
{
    static std::mutex lock;
    return lock;
}
std::vector<const CRuntimeClass*>& records()
{
    static std::vector<const CRuntimeClass*> list;
    return list;
}
} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // A class counts as derived from itself; a null base is never matched, so it gives false.
    for (const CRuntimeClass* record = this; record; record = record->baseClass)
        if (record == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name)
{
    if (!name)
        return nullptr;
    std::lock_guard lock(recordsLock());
    // A linear scan; when two records share a name, the one registered first wins.
    for (const CRuntimeClass* record : records())
        if (std::strcmp(record->className, name) == 0)
            return record;
    return nullptr;
}

void CRuntimeClass::Register(const CRuntimeClass* record)
{
    std::lock_guard lock(recordsLock());
    records().push_back(record);
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}
