// Help extraction: a plug-in's help folder as a folder on disk the IDE can show.
//
// The help of a plain-folder package is used where it lies. Help inside an archive is copied once
// into a folder of the user's temporary folder named after the plug-in folder; later calls return
// the same copy until another plug-in folder's help replaces it. Copies are never deleted. A copy
// that could not be made whole is not handed out (the next call tries again); each of its files is
// either copied whole or left as it was before.
//
// Every name that comes from a package is checked before anything is created under it (see
// IsWritableEntryName), and the final path of every folder and file created is checked to lie
// inside the folder it is created in, so a package cannot write anywhere else.
#pragma once

#include "EntryNames.h"
#include "TULEstring.h"

class FolderItemImp;
class PortageLoader;

// True when child's full native path lies strictly inside folder's.
bool LiesInside(FolderItemImp* child, FolderItemImp* folder);

// The loader's help as a folder on disk, or null when there is none or it could not be copied
// whole. The caller owns the result.
FolderItemImp* ExtractHelpFolder(PortageLoader* loader);

// Copies the entries of source into destination, and the entries of every folder among them into
// the folder made for it, depth first, skipping entries whose name may not be written. A file
// replaces one of its name only once its copy is whole (FolderItemImp::CopyTo). Entries that cannot
// be read, made or copied are passed over; the result is false when there was any.
bool CopyFolderContents(FolderItemImp* source, FolderItemImp* destination);
