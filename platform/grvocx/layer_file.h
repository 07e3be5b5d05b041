// Reading and writing the file set of one drawing layer: base + ".dbf" (dBASE III) and
// base + ".ndx", the engine's own index (record numbers in key order).
//
// The index is a cache: it is checked against the table on every read and rebuilt when it is
// missing, foreign or stale (copies of a layer carry only the .dbf). Writes go to a temporary
// file that replaces the old one only when it is complete, so a failed write leaves the old
// file set as it was and raises a GrvocxError. Both go through fixed-size blocks in one pass:
// no buffer grows with the file, and the index is rewritten only when the keys changed.
#pragma once

#include "grvocx/record.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace grvocx
{

struct LayerFileContent {
    std::vector<Record> records;    // in record-number order; rows marked deleted come back marked
    std::vector<uint32_t> keyOrder; // record numbers in key order (see indexOrder)
    bool indexWasRebuilt = false;
};

// Records a reading thread takes at least: a large table is read by a few threads, each
// through its own run of records; a small one by the caller alone.
inline constexpr uint32_t kRecordsPerReader = 50'000;

// Reads the table and its index. Throws GrvocxError for a missing, truncated, corrupt or
// foreign table, with the path in the message (and the first bad record's number). A bad
// index is not an error: it is rebuilt (and written back when the folder allows it).
LayerFileContent readLayerFile(const std::filesystem::path& base,
                               uint32_t recordsPerReader = kRecordsPerReader);

// Writes table and index. Throws GrvocxError when either cannot be written completely.
void writeLayerFile(const std::filesystem::path& base, const std::vector<Record>& records);

// A change of a table in place: records written at their numbers, those past the records the
// table held before appended (they follow one another from there).
struct TableEdit {
    uint32_t recordsBefore = 0;
    std::vector<std::pair<uint32_t, Record>> records; // number, record
};

// The number of records of the table when it has the layout writeLayerFile writes, so that an
// edit in place can be made; nothing otherwise (another writer's layout, or no table).
std::optional<uint32_t> editableRecordCount(const std::filesystem::path& base);

// Writes the edit into the table in place: the records at their numbers, then the count. The
// index is left as it was: when records were added it no longer matches the table, and the
// next read makes it again (see readLayerFile). Made again after it
// was cut short, it writes the same bytes. Throws GrvocxError when the table holds neither the
// records before the edit nor those after it, or cannot be written.
void editLayerFile(const std::filesystem::path& base, const TableEdit& edit);

// Record numbers (from 0) in key order: section, then id, then record number.
std::vector<uint32_t> indexOrder(const std::vector<Record>& records);

std::filesystem::path tablePath(const std::filesystem::path& base);
std::filesystem::path indexPath(const std::filesystem::path& base);

} // namespace grvocx
