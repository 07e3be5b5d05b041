// Records that cross a dispatch interface. Members that take an entity record take it as a
// 32-bit number, because a record is an address in the caller's process and an address does
// not fit the interface's 32-bit integer. A caller registers its record here and passes the
// number; a server hands out new records the same way. The table is one per process: a number
// made in another process names no record here and is taken as no record at all.
#pragma once

#include "grvocx/ntt_record.h"

#include <cstdint>

namespace grvocx
{

// The record's number, the same for the same record while it is registered; 0 for null.
int32_t RecordHandle(NttRecord* record);
// The record of the number, or null when the number names none in this process.
NttRecord* RecordFromHandle(int32_t handle);
// Ends the number (the record itself is the owner's business).
void ForgetRecord(int32_t handle);

} // namespace grvocx
