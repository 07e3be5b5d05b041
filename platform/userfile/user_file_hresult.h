// How a COM member reports a failed write of a user's file: one mapping of the writer's failure
// kinds, so that every such member says a full disk, a refusal and an I/O fault the same way.
#pragma once

#include "com/data_transfer.h"
#include "com/ole.h"
#include "com/types.h"
#include "userfile/user_file_writer.h"

namespace userfile
{

inline HRESULT HResultOf(const WriteError& error)
{
    switch (error.failure()) {
    case Failure::ReadOnlyFile:
    case Failure::FolderNotWritable:
    case Failure::ReadOnlyFileSystem:
    case Failure::OwnershipNotKept:
    case Failure::KeptToOwner:
    case Failure::NotRegular:
        return E_ACCESSDENIED;
    case Failure::NoSpace:
        return STG_E_MEDIUMFULL;
    case Failure::Io:
        break;
    }
    return STG_E_WRITEFAULT;
}

} // namespace userfile
