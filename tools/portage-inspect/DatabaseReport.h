// The data sources of a definition in the inspector's report: the names of its data source
// interfaces and data sources, and, when asked, what each data source opens: its Action is run
// with an empty MemoryBlock and the engine it then gives is described. Every object and string
// obtained is released.
#pragma once

#include <vector>

#include "ReportModel.h"
#include "TarnHost.h"

// The names of GetDataSourceInterface( i ) and of GetDataSource( i ).
std::vector<report::Text> DataSourceInterfaceNames(TULEobject definition);
std::vector<report::Text> DataSourceNames(TULEobject definition);
// One entry per data source, in order: its name, whether Action gave a database, and the engine
// it then gives, whose "implemented" names the schema functions whose Has...Implemented is true,
// in table order.
std::vector<report::DataSourceRun> DataSourceDatabases(TULEobject definition);
