// What a dispatch type table answers for one member, as tests of a contract ask it: the id a
// name resolves to, and the kinds of entry (get, put, put by reference, call) under an id.
#pragma once

#include "com/dispatch.h"

enum MemberKinds : unsigned { Get = 1, Put = 2, Call = 4, PutRef = 8 };

inline DISPID IdOfName(const com::dispatch::InterfaceTable& table, const char16_t* name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    com::dispatch::GetIDsOfNames(table, names, 1, &id);
    return id;
}

inline unsigned KindsOf(const com::dispatch::InterfaceTable& table, DISPID id)
{
    unsigned kinds = 0;
    for (const auto& member : table.members)
        if (member.id == id)
            kinds |= member.kind == com::dispatch::PropGet      ? Get
                     : member.kind == com::dispatch::Method     ? Call
                     : member.kind == com::dispatch::PropPutRef ? PutRef
                                                                : Put;
    return kinds;
}
