"""The driverpacks of matching.cpp, and devices.txt, which has the ten IDs of one device on each line."""

import random
from pathlib import Path

from drivers import make_family, pack, write_catalog, write_inf

PACKS = 50
DEVICES = 200
VERSIONS = 4
# Each model is listed for two platforms in every version, which makes 20,000 IDs to a pack.
FAMILY_SIZES = [1000, 500, 250, 250] + [50] * 6 + [10] * 20

rng = random.Random(2)


def device_ids(model):
    """As a PCI bus reports them: four hardware IDs, then six compatible ones."""
    board = model.id if model.id != model.chip else model.chip + "&SUBSYS_00000000"
    chip, vendor = model.chip, model.chip.split("&")[0]
    hardware = [f"{board}&REV_01", board, f"{chip}&CC_020000", f"{chip}&CC_0200"]
    return hardware + [f"{chip}&REV_01", chip, f"{vendor}&CC_0200", vendor, "PCI\\CC_020000", "PCI\\CC_0200"]


models = []
for number in range(PACKS):
    for size in FAMILY_SIZES:
        family = make_family(rng, size)
        models += family.models
        for _ in range(VERSIONS):
            write_catalog(rng, write_inf(rng, "work", family, settings=2))
    pack("work", f"drivers/pack{number:02}.7z", "-mx=1")
Path("devices.txt").write_text("".join(" ".join(device_ids(model)) + "\n" for model in rng.sample(models, DEVICES)))
