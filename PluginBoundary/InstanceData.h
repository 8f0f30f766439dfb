// The instance data a class (or control) adds to a host object: at the object's address plus the
// offset the host wrote into the record's dataOffset word at registration, read at each access.
#pragma once

#include "PluginRecords.h"

template <typename Data, typename Record>
Data* ObjectData(TULEobject object, const Record& record)
{
    return reinterpret_cast<Data*>(reinterpret_cast<char*>(object) + record.dataOffset);
}
