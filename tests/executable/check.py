"""Checks what Wine would never complain about: that Windows 2000 can load an executable, and that later
versions of Windows may protect it.

usage: check.py header|imports OBJDUMP EXECUTABLE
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


def header_faults(dump):
    return [f"it is not {fact}" for fact, line in HEADER_FACTS.items() if not re.search(line, dump, re.M)]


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


def import_faults(dump):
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
    faults = {"header": header_faults, "imports": import_faults}[check](dump)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
