// The record cursor of the current layer: seeking, moving, reading and writing fields,
// colouring and deleting entities.
#include "grvocx/grvocx.h"

namespace grvocx
{

void Grvocx::notifyRecords()
{
    const int layer = current_;
    notify([&](GrvocxObserver& o) { o.recordsChanged(layer); });
}

// found_ keeps whether the seek hit, and a layer without a layer file is refused before any seek.
void Grvocx::SeekEntity(const std::string& key)
{
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    found_ = layer.seek(key);
}

// Throws rather than returning a record when the layer has no cursor, so callers that need one
// check it through here.
const Record& Grvocx::cursorRecord() const
{
    const DrawingLayer& layer = current();
    if (!layer.cursor())
        throw GrvocxError("no current record on drawing layer " + std::to_string(current_) +
                          " (the last seek found nothing or the records have ended)");
    return layer.row(*layer.cursor());
}

std::string Grvocx::GetEntityId() const
{
    const DrawingLayer& layer = current();
    // Unlike GetField, a missing cursor gives an empty id instead of an error.
    return layer.cursor() ? layer.row(*layer.cursor()).id.str() : std::string();
}

std::string Grvocx::GetField(const std::string& name) const
{
    auto f = fieldByName(name);
    if (!f)
        throw GrvocxError("unknown field \"" + name + "\"");
    return cursorRecord().get(*f);
}

void Grvocx::SetField(const std::string& name, const std::string& value)
{
    auto f = fieldByName(name);
    if (!f)
        throw GrvocxError("unknown field \"" + name + "\"");
    // Called only for its check: it throws before the field is set when there is no current
    // record.
    cursorRecord();
    current().setField(*current().cursor(), *f, value);
    // Each change to the records of the current layer (field set, entity or record deleted,
    // deletes committed) ends by telling the observers.
    notifyRecords();
}

void Grvocx::NextRecord(int steps)
{
    current().next(steps);
}

bool Grvocx::EndOfRecords() const
{
    return current().atEnd();
}

void Grvocx::ColorEntity(const std::string& id, int color)
{
    DrawingLayer& layer = current();
    const std::string key = trim(id);
    // The by-layer colour is never stored: it removes the entity's own colour instead.
    if (color == kColorByLayer)
        layer.entityColors.erase(key);
    else
        layer.entityColors[key] = color;
    const int n = current_;
    notify([&](GrvocxObserver& o) { o.entityColored(n, key, color); });
}

void Grvocx::DeleteEntity(const std::string& section, const std::string& id)
{
    DrawingLayer& layer = current();
    const std::string s = upper(trim(section)), key = trim(id);
    layer.markDeleted(s, key);
    // Deleting an entity of section "E" also marks the "P" rows with the same id; the section is
    // upper-cased first, so " e " counts too.
    if (s == "E")
        layer.markDeleted("P", key);
    notifyRecords();
}

void Grvocx::CommitDeletes()
{
    current().commitDeletes();
    notifyRecords();
}

long Grvocx::LastRecordNumber() const
{
    auto it = layers_.find(lastAdded_);
    // 0 when the layer last added to is gone or nothing was added.
    if (it == layers_.end() || !it->second->lastAdded())
        return 0;
    it->second->pack(); // record numbers count the packed table
    // Record numbers start at 1: a last added row at index 4 is record 5.
    return static_cast<long>(*it->second->lastAdded()) + 1;
}

void Grvocx::GoToRecord(long recordNumber)
{
    DrawingLayer& layer = current();
    layer.pack(); // record numbers count the packed table
    // Record 1 goes to row 0; 0 or a negative number ends the cursor, so found_ becomes false.
    if (recordNumber >= 1)
        layer.goTo(static_cast<size_t>(recordNumber - 1));
    else
        layer.endCursor();
    found_ = layer.cursor().has_value();
}

void Grvocx::DeleteRecord()
{
    cursorRecord();
    current().markDeleted(*current().cursor());
    notifyRecords();
}

} // namespace grvocx
