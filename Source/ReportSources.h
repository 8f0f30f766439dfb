// The source names under which Portage reports its failed checks (PluginRuntimeError), and the
// class of the exception it raises for a record it refuses. They are report texts the host shows
// and the inspector's checks and tests match, so each is written once, here.
#pragma once

constexpr const char kPortageClassSource[] = "Source\\PortageClass";
constexpr const char kPluginDefinitionSource[] = "Source\\PluginDefinition";
constexpr const char kPortageSource[] = "Source\\Portage";
constexpr const char kPluginControlSource[] = "Source\\PluginControl";
constexpr const char kPluginDataSourcesSource[] = "Source\\PluginDataSources";
constexpr const char kPortageExceptionClass[] = "PortageException";
