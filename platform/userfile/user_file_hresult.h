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
    if (refusesRights(error.failure()) || error.failure() == Failure::NotRegular)
        return E_ACCESSDENIED;
    return error.failure() == Failure::NoSpace ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
}

} // namespace userfile
