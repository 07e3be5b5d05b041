// The framework's object root: run-time class records (name, base, maker) found by
// name, so that archives can store objects by class name and make them again.
#pragma once

#include <cstddef>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* className;
    const CRuntimeClass* baseClass;
    // Makes a new object of the class; none for classes that cannot be made from an archive.
    CObject* (*create)();

    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The registered class of that name, or none.
    static const CRuntimeClass* FromName(const char* name);
    // Called once per class by its record's registration (see CS_IMPLEMENT_CLASS).
    static void Register(const CRuntimeClass* record);
};

class CObject
{
  public:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& archive);

    bool IsKindOf(const CRuntimeClass* record) const { return GetRuntimeClass()->IsDerivedFrom(record); }
    static const CRuntimeClass classCObject;
};

// In a class body: its record and the override that answers it.
#define CS_DECLARE_CLASS(name)                                                                               \
  public:                                                                                                    \
    static const CRuntimeClass class##name;                                                                  \
    const CRuntimeClass* GetRuntimeClass() const override                                                    \
    {                                                                                                        \
        return &class##name;                                                                                 \
    }

// In one source file: the record, registered by name at load. `maker` is a function
// returning a new object, or nullptr.
#define CS_IMPLEMENT_CLASS(name, base, maker)                                                                \
    const CRuntimeClass name::class##name = {#name, &base::class##base, maker};                              \
    namespace                                                                                                \
    {                                                                                                        \
    const bool registered##name = (CRuntimeClass::Register(&name::class##name), true);                       \
    }

// A record of a class name with no class behind it (kept for archives that name it).
#define CS_IMPLEMENT_NAMED_CLASS(variable, name, base)                                                       \
    const CRuntimeClass variable = {name, &base, nullptr};                                                   \
    namespace                                                                                                \
    {                                                                                                        \
    const bool registered##variable = (CRuntimeClass::Register(&variable), true);                            \
    }
