// OLE DB as far as our rowset providers and consumers use it: the rowset, accessor,
// columns-info, rowset-info, convert-type and chapter interfaces, bindings, statuses and
// type numbers. Lengths, offsets and handles have this platform's pointer size.
#pragma once

#include "com/interfaces.h"

using DBTYPE = WORD;
using DBLENGTH = uint64_t;
using DBBYTEOFFSET = uint64_t;
using DBORDINAL = uint64_t;
using DBCOUNTITEM = uint64_t;
using DBROWCOUNT = int64_t;
using DBROWOFFSET = int64_t;
using DBREFCOUNT = ULONG;
using HROW = uint64_t;
using HACCESSOR = uint64_t;
using HCHAPTER = uint64_t;
using DBSTATUS = DWORD;
using DBPART = DWORD;
using DBMEMOWNER = DWORD;
using DBPARAMIO = DWORD;
using DBACCESSORFLAGS = DWORD;
using DBCOLUMNFLAGS = DWORD;
using DBBINDSTATUS = DWORD;
using DBCONVERTFLAGS = DWORD;
using DBPROPID = DWORD;
using DBPROPOPTIONS = DWORD;
using DBPROPSTATUS = DWORD;

// A zero chapter handle stands for the whole rowset rather than one chapter; zero accessor and row
// handles are the invalid values.
constexpr HCHAPTER DB_NULL_HCHAPTER = 0;
constexpr HROW DB_NULL_HROW = 0;
constexpr HACCESSOR DB_NULL_HACCESSOR = 0;

// Base type numbers; those shared with VARIANT carry the same number as the matching VARTYPE,
// which the conversion code relies on when it casts one to the other. VECTOR, ARRAY and BYREF are
// flag bits or-ed onto a base type.
enum DBTYPEENUM : DBTYPE {
    DBTYPE_EMPTY = 0,
    DBTYPE_NULL = 1,
    DBTYPE_I2 = 2,
    DBTYPE_I4 = 3,
    DBTYPE_R4 = 4,
    DBTYPE_R8 = 5,
    DBTYPE_CY = 6,
    DBTYPE_DATE = 7,
    DBTYPE_BSTR = 8,
    DBTYPE_IDISPATCH = 9,
    DBTYPE_ERROR = 10,
    DBTYPE_BOOL = 11,
    DBTYPE_VARIANT = 12,
    DBTYPE_IUNKNOWN = 13,
    DBTYPE_DECIMAL = 14,
    DBTYPE_I1 = 16,
    DBTYPE_UI1 = 17,
    DBTYPE_UI2 = 18,
    DBTYPE_UI4 = 19,
    DBTYPE_I8 = 20,
    DBTYPE_UI8 = 21,
    DBTYPE_FILETIME = 64,
    DBTYPE_GUID = 72,
    DBTYPE_BYTES = 128,
    DBTYPE_STR = 129,
    DBTYPE_WSTR = 130,
    DBTYPE_NUMERIC = 131,
    DBTYPE_UDT = 132,
    DBTYPE_DBDATE = 133,
    DBTYPE_DBTIME = 134,
    DBTYPE_DBTIMESTAMP = 135,
    DBTYPE_HCHAPTER = 136,
    DBTYPE_PROPVARIANT = 138,
    DBTYPE_VARNUMERIC = 139,
    DBTYPE_VECTOR = 0x1000,
    DBTYPE_ARRAY = 0x2000,
    DBTYPE_BYREF = 0x4000,
};

// Per-value status written at a binding's obStatus offset when its dwPart has DBPART_STATUS; S_
// values are successes (ISNULL: no value written, TRUNCATED: part of a variable-length value fit),
// E_ values failures.
enum DBSTATUSENUM : DBSTATUS {
    DBSTATUS_S_OK = 0,
    DBSTATUS_E_BADACCESSOR = 1,
    DBSTATUS_E_CANTCONVERTVALUE = 2,
    DBSTATUS_S_ISNULL = 3,
    DBSTATUS_S_TRUNCATED = 4,
    DBSTATUS_E_SIGNMISMATCH = 5,
    DBSTATUS_E_DATAOVERFLOW = 6,
    DBSTATUS_E_CANTCREATE = 7,
    DBSTATUS_E_UNAVAILABLE = 8,
};

// Bits of DBBINDING::dwPart, or-ed together; each set bit makes the matching offset obValue,
// obLength or obStatus meaningful.
constexpr DBPART DBPART_VALUE = 0x1;
constexpr DBPART DBPART_LENGTH = 0x2;
constexpr DBPART DBPART_STATUS = 0x4;

constexpr DBMEMOWNER DBMEMOWNER_CLIENTOWNED = 0;
constexpr DBMEMOWNER DBMEMOWNER_PROVIDEROWNED = 1;
constexpr DBPARAMIO DBPARAMIO_NOTPARAM = 0;

// Flags for CreateAccessor: ROWDATA for fetching rows with GetData, PARAMETERDATA for command
// parameters, PASSBYREF to point into the provider's buffer instead of copying.
constexpr DBACCESSORFLAGS DBACCESSOR_PASSBYREF = 0x1;
constexpr DBACCESSORFLAGS DBACCESSOR_ROWDATA = 0x2;
constexpr DBACCESSORFLAGS DBACCESSOR_PARAMETERDATA = 0x4;

constexpr DBBINDSTATUS DBBINDSTATUS_OK = 0;
constexpr DBBINDSTATUS DBBINDSTATUS_BADORDINAL = 1;
constexpr DBBINDSTATUS DBBINDSTATUS_UNSUPPORTEDCONVERSION = 2;

constexpr DBCOLUMNFLAGS DBCOLUMNFLAGS_ISBOOKMARK = 0x1;
constexpr DBCOLUMNFLAGS DBCOLUMNFLAGS_ISFIXEDLENGTH = 0x10;
constexpr DBCOLUMNFLAGS DBCOLUMNFLAGS_ISNULLABLE = 0x20;
constexpr DBCOLUMNFLAGS DBCOLUMNFLAGS_MAYBENULL = 0x40;
constexpr DBCOLUMNFLAGS DBCOLUMNFLAGS_ISLONG = 0x80;

constexpr DBCONVERTFLAGS DBCONVERTFLAGS_COLUMN = 0x0;

// A column size that has no bound (long text).
constexpr DBLENGTH DB_UNBOUNDED_LENGTH = ~DBLENGTH(0);

// DBID::eKind value saying the column is named by uName.pwszName; the guid union goes unused.
constexpr DWORD DBKIND_NAME = 2;

// Results.
constexpr HRESULT DB_S_ENDOFROWSET = 0x00040EC6;
// Success codes have the top bit clear, so SUCCEEDED holds for them: ENDOFROWSET reports fewer
// rows than asked, ERRORSOCCURRED that some but not all values or bindings failed, with the
// statuses telling which.
constexpr HRESULT DB_S_ERRORSOCCURRED = 0x00040EDA;
// Failure codes have the top bit set; DB_E_ERRORSOCCURRED, unlike its DB_S twin, means every
// binding or value failed.
constexpr HRESULT DB_E_BADACCESSORHANDLE = MakeHResult(0x80040E00u);
constexpr HRESULT DB_E_BADROWHANDLE = MakeHResult(0x80040E04u);
constexpr HRESULT DB_E_CANTCONVERTVALUE = MakeHResult(0x80040E07u);
constexpr HRESULT DB_E_BADBINDINFO = MakeHResult(0x80040E08u);
constexpr HRESULT DB_E_NOTAREFERENCECOLUMN = MakeHResult(0x80040E0Au);
constexpr HRESULT DB_E_ERRORSINCOMMAND = MakeHResult(0x80040E14u);
constexpr HRESULT DB_E_ERRORSOCCURRED = MakeHResult(0x80040E21u);
// Returned when GetNextRows gets a negative count or offset on a rowset whose
// DBPROP_CANFETCHBACKWARDS or DBPROP_CANSCROLLBACKWARDS is not set.
constexpr HRESULT DB_E_CANTFETCHBACKWARDS = MakeHResult(0x80040E24u);
constexpr HRESULT DB_E_CANTSCROLLBACKWARDS = MakeHResult(0x80040E29u);
constexpr HRESULT DB_E_BADACCESSORFLAGS = MakeHResult(0x80040E46u);
constexpr HRESULT DB_E_NULLACCESSORNOTSUPPORTED = MakeHResult(0x80040E4Cu);
constexpr HRESULT DB_E_BADORDINAL = MakeHResult(0x80040E55u);
constexpr HRESULT DB_E_NOTSUPPORTED = MakeHResult(0x80040E53u);

struct DBOBJECT {
    DWORD dwFlags;
    IID iid;
};

struct DBBINDEXT {
    BYTE* pExtension;
    DBCOUNTITEM ulExtension;
};

// One column of an accessor: iOrdinal picks the column (0 is the bookmark), wType the type the
// value is converted to, and the ob offsets place the parts dwPart selects in the consumer's row
// buffer; cbMaxLen bounds variable-length values, terminator included.
struct DBBINDING {
    DBORDINAL iOrdinal;
    DBBYTEOFFSET obValue;
    DBBYTEOFFSET obLength;
    DBBYTEOFFSET obStatus;
    ITypeInfo* pTypeInfo;
    DBOBJECT* pObject;
    DBBINDEXT* pBindExt;
    DBPART dwPart;
    DBMEMOWNER dwMemOwner;
    DBPARAMIO eParamIO;
    DBLENGTH cbMaxLen;
    DWORD dwFlags;
    DBTYPE wType;
    BYTE bPrecision;
    BYTE bScale;
};

struct DBID {
    union {
        GUID guid;
        GUID* pguid;
    } uGuid;
    DWORD eKind;
    union {
        LPOLESTR pwszName;
        ULONG ulPropid;
    } uName;
};

// One column as IColumnsInfo reports it; pwszName points into the strings buffer of GetColumnInfo,
// so it lives only as long as that buffer.
struct DBCOLUMNINFO {
    LPOLESTR pwszName;
    ITypeInfo* pTypeInfo;
    DBORDINAL iOrdinal;
    DBCOLUMNFLAGS dwFlags;
    DBLENGTH ulColumnSize;
    DBTYPE wType;
    BYTE bPrecision;
    BYTE bScale;
    DBID columnid;
};

struct DBDATE {
    SHORT year;
    USHORT month;
    USHORT day;
};

struct DBTIME {
    USHORT hour;
    USHORT minute;
    USHORT second;
};

struct DBTIMESTAMP {
    SHORT year;
    USHORT month;
    USHORT day;
    USHORT hour;
    USHORT minute;
    USHORT second;
    ULONG fraction; // billionths of a second
};

// Asks GetProperties for cPropertyIDs ids of one set; a count of zero asks for all of them.
struct DBPROPIDSET {
    DBPROPID* rgPropertyIDs;
    ULONG cPropertyIDs;
    GUID guidPropertySet;
};

struct DBPROP {
    DBPROPID dwPropertyID;
    DBPROPOPTIONS dwOptions;
    DBPROPSTATUS dwStatus;
    DBID colid;
    VARIANT vValue;
};

struct DBPROPSET {
    DBPROP* rgProperties;
    ULONG cProperties;
    GUID guidPropertySet;
};

constexpr GUID DBPROPSET_ROWSET = com::Guid("C8B522BE-5CF3-11CE-ADE5-00AA0044773D");
constexpr DBPROPID DBPROP_CANFETCHBACKWARDS = 0x56;
constexpr DBPROPID DBPROP_CANSCROLLBACKWARDS = 0x57;
constexpr DBPROPSTATUS DBPROPSTATUS_OK = 0;
constexpr DBPROPSTATUS DBPROPSTATUS_NOTSUPPORTED = 1;
constexpr DBPROPOPTIONS DBPROPOPTIONS_REQUIRED = 0;

using DBROWSTATUS = DWORD;
using DBROWOPTIONS = DWORD;
constexpr DBROWSTATUS DBROWSTATUS_S_OK = 0;
constexpr DBROWSTATUS DBROWSTATUS_E_INVALID = 0x4;

struct IRowset : IUnknown {
    static constexpr IID iid = com::Guid("0C733A7C-2A1C-11CE-ADE5-00AA0044773D");
    // Row handles are reference counted: each handle GetNextRows returns holds one reference that
    // ReleaseRows must drop; refCounts and statuses may be null, else they get one entry per row.
    virtual HRESULT AddRefRows(DBCOUNTITEM count, const HROW rows[], DBREFCOUNT refCounts[],
                               DBROWSTATUS statuses[]) = 0;
    virtual HRESULT GetData(HROW row, HACCESSOR accessor, void* data) = 0;
    // Skips offset rows from the current position, then fetches up to count; if *rows is null the
    // provider allocates the handle array in task memory, which the caller frees.
    virtual HRESULT GetNextRows(HCHAPTER chapter, DBROWOFFSET offset, DBROWCOUNT count, DBCOUNTITEM* obtained,
                                HROW** rows) = 0;
    virtual HRESULT ReleaseRows(DBCOUNTITEM count, const HROW rows[], DBROWOPTIONS options[],
                                DBREFCOUNT refCounts[], DBROWSTATUS statuses[]) = 0;
    virtual HRESULT RestartPosition(HCHAPTER chapter) = 0;
};

struct IAccessor : IUnknown {
    static constexpr IID iid = com::Guid("0C733A8C-2A1C-11CE-ADE5-00AA0044773D");
    virtual HRESULT AddRefAccessor(HACCESSOR accessor, DBREFCOUNT* refCount) = 0;
    // The handle must be released with ReleaseAccessor; statuses, one per binding, tell which
    // bindings failed.
    virtual HRESULT CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING bindings[],
                                   DBLENGTH rowSize, HACCESSOR* accessor, DBBINDSTATUS statuses[]) = 0;
    virtual HRESULT GetBindings(HACCESSOR accessor, DBACCESSORFLAGS* flags, DBCOUNTITEM* count,
                                DBBINDING** bindings) = 0;
    virtual HRESULT ReleaseAccessor(HACCESSOR accessor, DBREFCOUNT* refCount) = 0;
};

struct IColumnsInfo : IUnknown {
    static constexpr IID iid = com::Guid("0C733A11-2A1C-11CE-ADE5-00AA0044773D");
    // The array and the strings buffer are task memory the caller frees.
    virtual HRESULT GetColumnInfo(DBORDINAL* count, DBCOLUMNINFO** info, OLECHAR** strings) = 0;
    virtual HRESULT MapColumnIDs(DBORDINAL count, const DBID ids[], DBORDINAL ordinals[]) = 0;
};

struct IRowsetInfo : IUnknown {
    static constexpr IID iid = com::Guid("0C733A55-2A1C-11CE-ADE5-00AA0044773D");
    // idSetCount 0 asks for every property; the returned sets and their property arrays are task
    // memory the caller frees.
    virtual HRESULT GetProperties(ULONG idSetCount, const DBPROPIDSET idSets[], ULONG* setCount,
                                  DBPROPSET** sets) = 0;
    virtual HRESULT GetReferencedRowset(DBORDINAL ordinal, REFIID iid, IUnknown** rowset) = 0;
    // The object that created the rowset (a command or session), if it is known.
    virtual HRESULT GetCreator(REFIID iid, IUnknown** creator) = 0;
};

struct IConvertType : IUnknown {
    static constexpr IID iid = com::Guid("0C733A88-2A1C-11CE-ADE5-00AA0044773D");
    // S_OK when the conversion is supported, S_FALSE when not; DBCONVERTFLAGS_COLUMN asks about
    // column conversions.
    virtual HRESULT CanConvert(DBTYPE from, DBTYPE to, DBCONVERTFLAGS flags) = 0;
};

struct IChapteredRowset : IUnknown {
    static constexpr IID iid = com::Guid("0C733A93-2A1C-11CE-ADE5-00AA0044773D");
    virtual HRESULT AddRefChapter(HCHAPTER chapter, DBREFCOUNT* refCount) = 0;
    virtual HRESULT ReleaseChapter(HCHAPTER chapter, DBREFCOUNT* refCount) = 0;
};
