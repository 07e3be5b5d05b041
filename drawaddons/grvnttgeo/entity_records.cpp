/*
 * Passes each record-cursor call of EntityRecords straight to an engine held by reference, so the
 * engine must outlive the wrapper; every call acts on the engine's current layer.
 */
#include "grvnttgeo/entity_records.h"

#include <grvocx/grvocx.h>

namespace grvnttgeo
{

void GrvocxRecords::SeekEntity(const std::string& key)
{
    engine_.SeekEntity(key);
}

std::string GrvocxRecords::GetEntityId()
{
    return engine_.GetEntityId();
}

std::string GrvocxRecords::GetField(const std::string& name)
{
    return engine_.GetField(name);
}

void GrvocxRecords::SetField(const std::string& name, const std::string& value)
{
    engine_.SetField(name, value);
}

void GrvocxRecords::NextRecord(int steps)
{
    engine_.NextRecord(steps);
}

bool GrvocxRecords::EndOfRecords()
{
    return engine_.EndOfRecords();
}

} // namespace grvnttgeo
