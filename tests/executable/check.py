"""Checks what Wine would never complain about: that Windows 2000 can load an executable, that later
versions of Windows may protect it, that they run it elevated and as a program that knows them, and that
they take no library that it imports from beside it.

usage: check.py header|imports|libraries|resources OBJDUMP EXECUTABLE
"""

import re
import struct
import subprocess
import sys
from pathlib import Path

KNOWN_IMPORTS = Path(__file__).with_name("windows2000-imports.txt")

# The libraries that every Windows from 2000 to 8.1 takes from its own folder wherever the program lies: those
# among its KnownDLLs on all of them. msvcrt.dll is one from Vista on; before, the others here import it, and
# what a KnownDLL imports comes from the system folder with it. Any other library beside the program would be
# taken from there, so it is delay-loaded from the system folder (cmake/systemlibraries.cmake).
KNOWN_DLLS = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "oleaut32.dll", "rpcrt4.dll", "shell32.dll", "user32.dll", "wldap32.dll",
}

# What is wanted, and the line of `objdump -p` that shows it.
HEADER_FACTS = {
    "32-bit x86": r"file format pei-i386$",
    "a console program": r"^Subsystem\s+00000003",
    "large-address-aware": r"^\s+large address aware$",
    "marked for DEP": r"^\s+NX_COMPAT$",
    "marked for ASLR": r"^\s+DYNAMIC_BASE$",
    "relocatable": r"^Entry 5 \w+ 0*[1-9a-f]\w* Base Relocation",
    "stripped": r"^\s+symbols stripped$",
    "for system version 5.0": r"^MajorOSystemVersion\s+5\nMinorOSystemVersion\s+0$",
    "for subsystem version 5.0": r"^MajorSubsystemVersion\s+5\nMinorSubsystemVersion\s+0$",
}


# Resources that Explorer shows, by their type numbers; the manifest is type 24, name 1.
RESOURCE_FACTS = {"an icon": 14, "version information": 16}
RT_MANIFEST = 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1
# The versions of Windows that the manifest must name, or they pretend to be an older one.
SUPPORTED_OS = {
    "Windows Vista": "e2011457-1546-43c5-a5fe-008deee3d3f0",
    "Windows 7": "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
    "Windows 8": "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
    "Windows 8.1": "1f676c76-80e1-4239-95bb-83d0f6d0da78",
}


def header_faults(dump, executable):
    return [f"it is not {fact}" for fact, line in HEADER_FACTS.items() if not re.search(line, dump, re.M)]


def read_resources(dump):
    """The resource types, each with the numeric names it holds, from the directory that objdump prints."""
    types = {}
    for indent, number in re.findall(r"^[0-9a-f]+( +)Entry: ID: 0x([0-9a-f]+)", dump, re.M):
        if len(indent) == 3:
            names = types.setdefault(int(number, 16), set())
        elif len(indent) == 5:
            names.add(int(number, 16))
    return types


def resource_faults(dump, executable):
    types = read_resources(dump)
    faults = [f"it has no {fact}" for fact, kind in RESOURCE_FACTS.items() if kind not in types]
    if CREATEPROCESS_MANIFEST_RESOURCE_ID not in types.get(RT_MANIFEST, ()):
        return faults + ["it has no manifest that Windows reads when it starts the program"]

    manifest = re.search(rb"<assembly.*?</assembly>", Path(executable).read_bytes(), re.S)
    text = manifest.group(0).decode() if manifest else ""
    if not re.search(r'<requestedExecutionLevel\s+level="highestAvailable"', text):
        faults.append("its manifest does not ask for the highest rights available")
    faults += [f"its manifest does not name {name}" for name, guid in SUPPORTED_OS.items()
               if not re.search(rf'<supportedOS\s+Id="\{{{guid}\}}"', text, re.I)]
    return faults


def read_known_imports():
    known = set()
    for word in re.sub(r"#.*", "", KNOWN_IMPORTS.read_text()).split():
        if word.startswith("["):
            dll = word.strip("[]")
        else:
            known.add((dll, word))
    return known


def read_imports(dump):
    imports = set()
    for dll, table in re.findall(r"DLL Name: (\S+)\n.*\n((?:.+\n)+)", dump):
        for line in table.splitlines():
            _, ordinal, name = line.split()[:3]
            imports.add((dll.lower(), f"@{ordinal}" if name == "<none>" else name))
    return imports


def read_delay_imports(executable):
    """What the executable delay-loads, as read_imports gives it, each with the entry of its address table.
    The linker fills in no directory of the delay imports, so their descriptors are looked for among the
    data: each begins with the attribute 1 (addresses are relative), and names a library and its functions."""
    image = Path(executable).read_bytes()
    header = struct.unpack_from("<I", image, 0x3C)[0]
    section_count, _, _, _, optional_size = struct.unpack_from("<HIIIH", image, header + 6)
    thunk = "<Q" if struct.unpack_from("<H", image, header + 24)[0] == 0x20B else "<I"
    thunk_size = struct.calcsize(thunk)
    first_section = header + 24 + optional_size
    sections = [struct.unpack_from("<IIII", image, at + 8)
                for at in range(first_section, first_section + 40 * section_count, 40)]

    def offset(rva):
        for _, start, size, at in sections:
            if rva and start <= rva < start + size:
                return at + rva - start
        return None

    def text(rva):
        at = offset(rva)
        if at is None:
            return ""
        name = image[at:image.find(b"\0", at, at + 256)]
        return name.decode() if name.isascii() and name.decode().isprintable() else ""

    def functions(names, table):
        """Each name of the list at `names`, with the entry of the table at `table` in the same place."""
        found = {}
        for index in range(4096):
            name_at, table_at = offset(names + index * thunk_size), offset(table + index * thunk_size)
            if name_at is None or table_at is None:
                return {}
            entry = struct.unpack_from(thunk, image, name_at)[0]
            if not entry:
                return found
            name = f"@{entry & 0xFFFF}" if entry >> (thunk_size * 8 - 1) else text(entry + 2)
            if not name:
                return {}
            found[name] = struct.unpack_from(thunk, image, table_at)[0]
        return {}

    imports = {}
    for _, _, size, start in sections:
        for at in range(start, start + size - 32, 4):
            attributes, name, module, table, names = struct.unpack_from("<5I", image, at)
            dll = text(name).lower() if attributes == 1 and module else ""
            if dll.endswith(".dll"):
                imports |= {(dll, function): entry for function, entry in functions(names, table).items()}
    return imports


def import_faults(dump, executable):
    imports = read_imports(dump) | read_delay_imports(executable).keys()
    if not imports:
        return ["no import table was found"]
    faults = [f"it imports {dll}!{name}" for dll, name in sorted(imports - read_known_imports())]
    if faults:
        faults.append(
            "Windows refuses to start a program when one import is missing, and a delay-loaded one ends "
            "it at the first call. If Windows 2000 has the "
            f"function, add it to {KNOWN_IMPORTS}; if not, do without it or find it with GetProcAddress."
        )
    return faults


def library_faults(dump, executable):
    libraries = {dll for dll, _ in read_imports(dump)}
    if not libraries:
        return ["no import table was found"]
    faults = [f"it imports {dll}, which Windows looks for beside the program first; delay-load it from the "
              "system folder, as cmake/systemlibraries.cmake does" for dll in sorted(libraries - KNOWN_DLLS)]
    # The name that systemlibrary_restrictsearch asks kernel32 for is there only when something calls it.
    if b"SetDefaultDllDirectories\0" not in Path(executable).read_bytes():
        faults.append("it never has Windows look for the libraries that its own load in the system folder "
                      "alone: call systemlibrary_restrictsearch first")
    if CREATEPROCESS_MANIFEST_RESOURCE_ID not in read_resources(dump).get(RT_MANIFEST, ()):
        faults.append("it has no manifest of its own, so Windows would read one that lies beside it, and take "
                      "the libraries that that names from there")
    # An entry starts at the code that loads the library; without it, the first call jumps to nowhere.
    return faults + [f"its first call of {dll}!{name} would jump to nowhere"
                     for (dll, name), entry in sorted(read_delay_imports(executable).items()) if not entry]


def main(check, objdump, executable):
    dump = subprocess.check_output([objdump, "-p", executable], text=True)
    checks = {"header": header_faults, "imports": import_faults, "libraries": library_faults,
              "resources": resource_faults}
    faults = checks[check](dump, executable)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
