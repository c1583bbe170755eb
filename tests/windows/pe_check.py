#!/usr/bin/python3
"""Checks the Windows programs' headers: each imports only DLLs that come with Windows itself (so the
zip needs nothing else), has the subsystem it should (--gui: a windowed program without a console,
--console: a console program), carries the game's icon and version information (its copyright
too), and ships stripped: no symbol table and no debugging sections (those are in the symbols zip).

Usage: pe_check.py PROGRAM.exe --gui|--console [PROGRAM.exe --gui|--console ...]"""
import struct
import sys

# What a static MinGW-w64 build of SDL2, libcurl and the game may import: Windows' own DLLs and msvcrt.
WINDOWS_DLLS = {
    "advapi32.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll",
    "setupapi.dll", "shell32.dll", "user32.dll", "version.dll", "winmm.dll", "cfgmgr32.dll", "hid.dll",
    # libcurl for the score board: sockets, and Schannel's TLS with the system's certificates.
    "ws2_32.dll", "crypt32.dll", "secur32.dll", "bcrypt.dll",
}
SUBSYSTEMS = {"--gui": 2, "--console": 3}
RT_GROUP_ICON, RT_VERSION = 14, 16


class PE:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        if d[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        machine, sections, _, symtab, self.symbols, opt_size, _ = struct.unpack_from("<HHIIIHH", d, pe + 4)
        strings = symtab + 18 * self.symbols
        if machine != 0x8664:
            raise ValueError(f"machine 0x{machine:x}, not x86-64")
        opt = pe + 24
        if struct.unpack_from("<H", d, opt)[0] != 0x20B:
            raise ValueError("not a PE32+ (64-bit) program")
        self.subsystem = struct.unpack_from("<H", d, opt + 68)[0]
        self.dirs = [struct.unpack_from("<II", d, opt + 112 + 8 * i) for i in range(16)]
        self.sections = []
        self.section_names = []
        for i in range(sections):
            s = opt + opt_size + 40 * i
            vsize, va, rawsize, rawptr = struct.unpack_from("<IIII", d, s + 8)
            self.sections.append((va, max(vsize, rawsize), rawptr))
            name = d[s:s + 8].rstrip(b"\0")
            if name.startswith(b"/") and symtab:  # a long name, kept in the string table
                at = strings + int(name[1:])
                name = d[at:d.index(b"\0", at)]
            self.section_names.append(name.decode("ascii", "replace"))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return rva - va + raw
        raise ValueError(f"address 0x{rva:x} is in no section")

    def cstr(self, rva):
        o = self.offset(rva)
        return self.data[o:self.data.index(b"\0", o)].decode("ascii")

    def imports(self):
        rva, _ = self.dirs[1]
        names, o = [], self.offset(rva)
        while True:
            name_rva = struct.unpack_from("<I", self.data, o + 12)[0]
            if name_rva == 0:
                return names
            names.append(self.cstr(name_rva))
            o += 20

    def resource_types(self):
        rva, size = self.dirs[2]
        if size == 0:
            return set()
        o = self.offset(rva)
        named, ids = struct.unpack_from("<HH", self.data, o + 12)
        return {struct.unpack_from("<I", self.data, o + 16 + 8 * i)[0] for i in range(named, named + ids)}


def check(path, kind):
    problems = []
    try:
        pe = PE(path)
    except (ValueError, OSError, struct.error) as e:
        return [f"{path}: {e}"]
    foreign = [n for n in pe.imports() if n.lower() not in WINDOWS_DLLS]
    if foreign:
        problems.append(f"{path} needs DLLs that Windows does not have: {', '.join(foreign)}")
    if pe.subsystem != SUBSYSTEMS[kind]:
        problems.append(f"{path}: subsystem {pe.subsystem}, expected {SUBSYSTEMS[kind]} ({kind[2:]})")
    types = pe.resource_types()
    for wanted, what in ((RT_GROUP_ICON, "icon"), (RT_VERSION, "version information")):
        if wanted not in types:
            problems.append(f"{path} has no {what} resource")
    if "Pelmark!".encode("utf-16-le") not in pe.data:
        problems.append(f"{path}: the version information does not name Pelmark!")
    if "LegalCopyright".encode("utf-16-le") not in pe.data:
        problems.append(f"{path}: the version information has no LegalCopyright")
    debug = [n for n in pe.section_names if n.startswith(".debug")]
    if pe.symbols or debug:
        problems.append(f"{path} is not stripped: {pe.symbols} symbols, sections {', '.join(debug) or 'none'}")
    return problems


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2 or any(k not in SUBSYSTEMS for k in args[1::2]):
        sys.exit(__doc__)
    problems = []
    for path, kind in zip(args[::2], args[1::2]):
        problems += check(path, kind)
    for p in problems:
        print("pe_check:", p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
