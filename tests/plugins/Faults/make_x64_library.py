#!/usr/bin/python3
"""Writes a minimal 64-bit (x64, PE32+) Windows DLL: DOS header, PE header, one code section and
an export table naming TULEPluginMain, so that the only thing wrong with it for a 32-bit host is
its machine. Usage: make_x64_library.py OUTPUT"""
import struct
import sys

FILE_ALIGN = 0x200
SECTION_RVA = 0x1000


def main():
    # Section contents: "ret" at 0, then the export directory and its tables.
    code = b"\xc3" + b"\0" * 15
    dll_name = b"X64Plugin.dll\0"
    entry_name = b"TULEPluginMain\0"
    export_rva = SECTION_RVA + len(code)
    functions_rva = export_rva + 40
    names_rva = functions_rva + 4
    ordinals_rva = names_rva + 4
    dll_name_rva = ordinals_rva + 2
    entry_name_rva = dll_name_rva + len(dll_name)
    export = struct.pack("<IIHHIIIIIII", 0, 0, 0, 0, dll_name_rva, 1, 1, 1, functions_rva, names_rva,
                         ordinals_rva)
    tables = struct.pack("<I", SECTION_RVA) + struct.pack("<I", entry_name_rva) + struct.pack("<H", 0)
    section = code + export + tables + dll_name + entry_name
    export_size = len(section) - len(code)
    raw_size = (len(section) + FILE_ALIGN - 1) // FILE_ALIGN * FILE_ALIGN

    dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 64)
    file_header = struct.pack("<HHIIIHH", 0x8664, 1, 0, 0, 0, 240, 0x2022)
    directories = [(0, 0)] * 16
    directories[0] = (export_rva, export_size)
    optional = struct.pack("<HBBIIIII", 0x20B, 14, 0, raw_size, 0, 0, 0, SECTION_RVA)
    optional += struct.pack("<QII", 0x180000000, 0x1000, FILE_ALIGN)
    optional += struct.pack("<HHHHHHI", 6, 0, 0, 0, 6, 0, 0)
    optional += struct.pack("<IIIHH", SECTION_RVA + 0x1000, FILE_ALIGN, 0, 3, 0x160)
    optional += struct.pack("<QQQQII", 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    optional += b"".join(struct.pack("<II", rva, size) for rva, size in directories)
    assert len(optional) == 240
    section_header = struct.pack("<8sIIIIIIHHI", b".text", len(section), SECTION_RVA, raw_size, FILE_ALIGN,
                                 0, 0, 0, 0, 0x60000020)
    headers = dos + b"PE\0\0" + file_header + optional + section_header
    headers += b"\0" * (FILE_ALIGN - len(headers))
    with open(sys.argv[1], "wb") as out:
        out.write(headers + section + b"\0" * (raw_size - len(section)))


if __name__ == "__main__":
    main()
