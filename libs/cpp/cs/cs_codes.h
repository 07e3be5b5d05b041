// CS codes: what a failing operation of the library returns (0 is success). Codes with a
// text have it in the library's string table under the same number; the category of a
// code is the string at the code with its six low bits cleared.
#pragma once

#include <cstdint>

namespace cs
{
using Code = uint32_t;

constexpr Code Success = 0;

constexpr Code MemoryCategory = 14336;
constexpr Code FontCategory = 14400;
constexpr Code InternalError = 14411; // "Internal error - %1s %2s."
constexpr Code PrinterCategory = 14434;

// File manager: 14529 + the framework's file-exception cause (0 to 14).
constexpr Code FileCategory = 14528;
constexpr Code FileCauseBase = 14529;
constexpr Code DosError = 14530;
constexpr Code FileNotFound = 14531;
constexpr Code InvalidDirectory = 14532;
constexpr Code TooManyOpenFiles = 14533;
constexpr Code AccessDenied = 14534;
constexpr Code InvalidFileHandle = 14535;
constexpr Code SharingViolation = 14540;
constexpr Code LockViolation = 14541;
constexpr Code DiskFull = 14542;
constexpr Code EndOfFile = 14543;
constexpr Code FileCauseLast = 14563;
constexpr Code FileAlreadyExists = 14561;
constexpr Code NoMoreFiles = 14562;
constexpr Code InvalidRecord = 14563;
constexpr Code RecordNotFound = 14565;
// A Web server refused to give or to take a document (or could not be reached).
constexpr Code WebRetrieveFailed = 14567;
constexpr Code WebSaveFailed = 14568;

constexpr Code ErrorCategory = 14592; // "Quarzel Reports: Error"
constexpr Code NotImplemented = 14593;
constexpr Code MemoryFull = 14594;
constexpr Code NoResources = 14595;
constexpr Code NotSupported = 14596;
constexpr Code UserCancelled = 14597;
constexpr Code WrongVersion = 14598;

// Framework: 14657 + the archive-exception cause (0 to 7), then an OLE status.
constexpr Code FrameworkCategory = 14656;
constexpr Code ArchiveCauseBase = 14657;
constexpr Code ArchiveCauseLast = 14666;
constexpr Code BadSchema = 14664;
constexpr Code OleError = 14667;

// Codes whose new error objects are never logged (expected on normal roads).
constexpr Code SilentCodes[] = {14543, 14562, 14563, 14565, 29833};
} // namespace cs
