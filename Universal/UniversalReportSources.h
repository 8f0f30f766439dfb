// The source names under which the support library reports its failed checks
// (PluginRuntimeError). They are report texts the host shows and tests match, so each is written
// once, here; Portage's own are in Source/ReportSources.h.
#pragma once

constexpr const char kDataFileSource[] = "Universal\\DataFile";
constexpr const char kDateImpWin32Source[] = "Universal\\DateImp\\DateImpWin32";
constexpr const char kFolderItemImpVirtualSource[] = "Universal\\FolderItemImp\\FolderItemImpVirtual";
constexpr const char kFolderItemImpZipSource[] = "Universal\\FolderItemImp\\FolderItemImpZip";
constexpr const char kIntmapSource[] = "Universal\\intmap";
constexpr const char kSimpleVectorSource[] = "Universal\\SimpleVector";
constexpr const char kStringmapSource[] = "Universal\\stringmap";
constexpr const char kStringOpsClassicSource[] = "Universal\\StringOpsClassic";
constexpr const char kTextEncodingUtilSource[] = "Universal\\TextEncodingUtil";
constexpr const char kTULEstringSource[] = "Universal\\TULEstring";
constexpr const char kVFSCoreSource[] = "Universal\\VirtualVolumes\\VFSCore";
constexpr const char kVHFSSource[] = "Universal\\VirtualVolumes\\VHFS";
