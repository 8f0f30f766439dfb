// The data sources of a definition in the inspector's report: the names of its data source
// interfaces and data sources, and, when asked, what each data source opens: its Action is run
// with an empty MemoryBlock and the engine it then gives is described. Every object and string
// obtained is released.
#pragma once

#include "ReportTree.h"
#include "TarnHost.h"

// ["name", ...] of GetDataSourceInterface( i ) and of GetDataSource( i ).
ReportNode DataSourceInterfaceNames(TULEobject definition);
ReportNode DataSourceNames(TULEobject definition);
// One entry per data source, in order: {"dataSource": name, "database": whether Action gave one,
// "engine": null or {"Options": N, "SupportedTypes": {"ID": "name", ...}, "Implemented": [...]}},
// "Implemented" naming the schema functions whose Has...Implemented is true, in table order.
ReportNode DataSourceDatabases(TULEobject definition);
