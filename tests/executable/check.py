"""Checks what Wine would never complain about: that Windows 2000 can load an executable, that later
versions of Windows may protect it, and that they run it elevated and as a program that knows them.

usage: check.py header|imports|resources OBJDUMP EXECUTABLE
"""

import re
import subprocess
import sys
from pathlib import Path

KNOWN_IMPORTS = Path(__file__).with_name("windows2000-imports.txt")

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


def import_faults(dump, executable):
    imports = read_imports(dump)
    if not imports:
        return ["no import table was found"]
    faults = [f"it imports {dll}!{name}" for dll, name in sorted(imports - read_known_imports())]
    if faults:
        faults.append(
            "Windows refuses to start a program when one import is missing. If Windows 2000 has the "
            f"function, add it to {KNOWN_IMPORTS}; if not, do without it or find it with GetProcAddress."
        )
    return faults


def main(check, objdump, executable):
    dump = subprocess.check_output([objdump, "-p", executable], text=True)
    checks = {"header": header_faults, "imports": import_faults, "resources": resource_faults}
    faults = checks[check](dump, executable)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
