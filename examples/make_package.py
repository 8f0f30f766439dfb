#!/usr/bin/python3
"""Assembles a plug-in package from a library and a resources tree, twice: as a folder package and
as a zip package made with Python's zipfile (deflated members, folder entries included).

    make_package.py NAME LIBRARY RESOURCES FOLDER_PACKAGE ZIP_PACKAGE

The package holds one plug-in folder NAME: the resources tree (its "Build Resources" and
"IDE Resources") with LIBRARY added to "Build Resources/Windows". The zip archive wraps the plug-in
folder in one folder named after the package, as zipping a package folder does."""
import os
import shutil
import sys
import zipfile


def assemble(name, library, resources, folder_package):
    if os.path.exists(folder_package):
        shutil.rmtree(folder_package)
    plugin_folder = os.path.join(folder_package, name)
    shutil.copytree(resources, plugin_folder)
    windows = os.path.join(plugin_folder, "Build Resources", "Windows")
    os.makedirs(windows, exist_ok=True)
    shutil.copy2(library, windows)


def write_zip(folder_package, zip_package):
    top = os.path.basename(folder_package.rstrip(os.sep))
    temporary = zip_package + ".partial"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as archive:
        for directory, folders, files in os.walk(folder_package):
            folders.sort()
            relative = os.path.relpath(directory, folder_package)
            inside = top if relative == "." else top + "/" + relative.replace(os.sep, "/")
            archive.write(directory, inside + "/")
            for file in sorted(files):
                archive.write(os.path.join(directory, file), inside + "/" + file)
    os.replace(temporary, zip_package)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    name, library, resources, folder_package, zip_package = sys.argv[1:]
    assemble(name, library, resources, folder_package)
    os.makedirs(os.path.dirname(os.path.abspath(zip_package)), exist_ok=True)
    write_zip(folder_package, zip_package)


main()
