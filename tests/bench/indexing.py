"""The driverpack folders of indexing.cpp."""

import random
import shutil
from pathlib import Path

from drivers import make_family, pack, write_catalog, write_inf, write_ordinary_inf

MEGABYTE = 1 << 20
# Real 32-bit Windows code, which packs and unpacks as drivers do.
BINARIES = Path("/usr/lib/i386-linux-gnu/wine/i386-windows")

rng = random.Random(1)


def inf_only():
    """Both as archives and loose, for SetupAPI."""
    for number in range(4):
        for _ in range(150):
            write_ordinary_inf(rng, f"ordinary-loose/{number}")
        pack(f"ordinary-loose/{number}", f"ordinary/pack{number}.7z", keep=True)
    for number in range(2):
        write_inf(rng, f"large-loose/{number}", make_family(rng, 4000), settings=56)
        pack(f"large-loose/{number}", f"large/pack{number}.7z", keep=True)


def solid():
    """Two blocks of 32 MB, a tenth of each being INFs and catalogs."""
    binaries = sorted(path for path in BINARIES.iterdir() if path.stat().st_size < 2 * MEGABYTE)
    rng.shuffle(binaries)
    binary_bytes = other_bytes = 0
    while binary_bytes + other_bytes < 61 * MEGABYTE:
        inf = write_ordinary_inf(rng, "work")
        write_catalog(rng, inf)
        other_bytes += inf.stat().st_size + inf.with_suffix(".cat").stat().st_size
        while binary_bytes < 9 * other_bytes:
            binary_bytes += Path(shutil.copy(binaries.pop(), inf.parent)).stat().st_size
    # With its filters on, 7-Zip gives the binaries blocks of their own, which indexing never has to decode.
    pack("work", "solid/pack.7z", "-mf=off", "-ms=32m")
    Path("solid-four").mkdir()
    for number in range(4):
        Path(f"solid-four/pack{number}.7z").hardlink_to("solid/pack.7z")


def growing():
    for count in (200, 2000):
        for _ in range(count):
            write_catalog(rng, write_inf(rng, "work", make_family(rng, 12)))
        pack("work", f"infs-{count}/pack.7z")
    for count in (4000, 40000):
        write_inf(rng, "work", make_family(rng, count // 2))
        pack("work", f"lines-{count}/pack.7z")


inf_only()
solid()
growing()
