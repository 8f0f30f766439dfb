// The data a Toolshed class keeps in each of its host objects: the host writes the offset of the
// class's data inside an object into the record's dataOffset word at registration, and every
// callback reaches the data at the object's address plus that offset, read at each access.
#pragma once

#include "PluginRecords.h"

template <typename Data>
Data* InstanceData(TULEobject instance, const ClassRecord& record) {
  return reinterpret_cast<Data*>(reinterpret_cast<char*>(instance) + record.dataOffset);
}

template <typename Data>
Data* InstanceData(TULEobject instance, const ControlRecord& record) {
  return reinterpret_cast<Data*>(reinterpret_cast<char*>(instance) + record.dataOffset);
}
