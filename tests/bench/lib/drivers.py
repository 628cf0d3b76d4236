"""Made-up drivers with the build of real ones. The same seed gives the same files."""

import shutil
import subprocess
from dataclasses import dataclass
from pathlib import Path

DECORATIONS = ("NTx86.6.1", "NTamd64.6.1")
VENDORS = ("Example Devices", "Sample Semiconductor", "Model Microsystems", "Pattern Peripherals")
WORDS = """Adaptive Audio Boost Buffer Cache Channel Clock Color Control Default Delay Display Dynamic Enable Engine
Filter Flow Frame Gain Idle Interrupt Jumbo Lane Level Limit Link Memory Mode Offload Override Packet Panel Policy
Power Priority Queue Rate Receive Refresh Resume Scale Sleep Speed State Stream Sync Thermal Timeout Transmit
Wake""".split()
KINDS = ("Network Connection", "Graphics Adapter", "Audio Controller", "Storage Controller", "Wireless Adapter")


@dataclass
class Model:
    name: str
    chip: str  # The ID without a subsystem.
    id: str


@dataclass
class Family:
    """The devices of one driver, which its versions have in common."""

    vendor: str
    models: list


def make_family(rng, count):
    """A few chips, each listed once by itself and then for the boards that carry it."""
    vendor, vendor_id, kind = rng.choice(VENDORS), rng.randrange(0x1000, 0x2000), rng.choice(KINDS)
    models = []
    while len(models) < count:
        chip = f"PCI\\VEN_{vendor_id:04X}&DEV_{rng.getrandbits(16):04X}"
        name = f"{vendor} {rng.choice(WORDS)} {rng.randrange(100, 9999)} {kind}"
        models.append(Model(name, chip, chip))
        for _ in range(rng.randrange(12)):
            board = f"{rng.getrandbits(16):04X}{0x1000 + 37 * rng.randrange(24):04X}"
            models.append(Model(name, chip, f"{chip}&SUBSYS_{board}"))
    return Family(vendor, models[:count])


def registry_lines(rng, count):
    for _ in range(count):
        name = "".join(rng.sample(WORDS, 3))
        yield rng.choice(
            (
                f"HKR,, {name}, %REG_DWORD%, {rng.randrange(4)}",
                f"HKR,, {name}, %REG_DWORD%, 0x{rng.getrandbits(16):08X} ; {' '.join(rng.sample(WORDS, 4))}",
                f'HKR, Settings\\{name}, Default, 0, "{rng.randrange(1000)}"',
                f"HKR,, {name}, %REG_BINARY%, " + ",".join(f"{rng.getrandbits(8):02X}" for _ in range(8)),
            )
        )


def install_sections(rng, name, stem, settings):
    yield from (f"[{name}.NT]", f"FeatureScore = {rng.choice(('E6', 'F6', '0xFC'))}", "CopyFiles = Driver.Files")
    yield from (f"AddReg = {name}.Settings", "", f"[{name}.NT.Services]")
    yield from (f"AddService = {stem}, 0x00000002, Driver.Service", "", f"[{name}.Settings]")
    yield from registry_lines(rng, settings)
    yield ""


def inf_text(rng, family, stem, settings):
    """Lists each model once per decoration, under a [Strings] key of its own. Ten models share an install
    section, which has that many lines of settings."""
    models = family.models
    installs = [f"Section{n:03}" for n in range(len(models) // 10 + 1)]
    keys = [f"DEV.{model.chip[-4:]}.{n}" for n, model in enumerate(models)]
    lines = [f"; {stem}.inf", f"; Installs the drivers of {family.vendor}.", ";" + "-" * 78, ""]
    lines += ["[Version]", 'Signature = "$Windows NT$"', "Class = Net"]
    lines += ["ClassGUID = {4D36E972-E325-11CE-BFC1-08002BE10318}", "Provider = %Vendor%"]
    lines += [f"CatalogFile = {stem}.cat"]
    date = f"{rng.randint(1, 12):02}/{rng.randint(1, 28):02}/{rng.randint(2006, 2013)}"
    lines += [f"DriverVer = {date}, {rng.randint(1, 20)}.{rng.randrange(30)}.0.{rng.randrange(9999)}", ""]
    lines += ["[Manufacturer]", "%Vendor% = Devices, " + ", ".join(DECORATIONS), ""]
    for decoration in DECORATIONS:
        lines += [f"[Devices.{decoration}]"]
        lines += [f"%{keys[n]}% = {installs[n // 10]}, {model.id}" for n, model in enumerate(models)] + [""]
    for name in installs:
        lines += install_sections(rng, name, stem, settings)
    lines += ["[Driver.Service]", "ServiceType = 1", "StartType = 3", "ErrorControl = 1"]
    lines += [f"ServiceBinary = %12%\\{stem}.sys", "", "[Driver.Files]", f"{stem}.sys", ""]
    lines += ["[DestinationDirs]", "DefaultDestDir = 12", "", "[SourceDisksNames]", "1 = %Disk%", ""]
    lines += ["[SourceDisksFiles]", f"{stem}.sys = 1", ""]
    lines += ["[Strings]", f'Vendor = "{family.vendor}"', 'Disk = "Installation disk"']
    lines += ["REG_BINARY = 0x00000001", "REG_DWORD = 0x00010001"]
    lines += [f'{key} = "{model.name}"' for key, model in zip(keys, models)]
    return "\r\n".join(lines) + "\r\n"


def write_inf(rng, folder, family, settings=30, encoding="ascii"):
    """Writes one version of the family's driver into a new folder, and returns the INF's path."""
    stem = f"drv{rng.getrandbits(24):06x}"
    path = Path(folder, family.vendor.split()[0], stem, stem + ".inf")
    path.parent.mkdir(parents=True)
    path.write_bytes(inf_text(rng, family, stem, settings).encode(encoding))
    return path


def write_ordinary_inf(rng, folder):
    """Most real INFs list a handful of devices and a few list hundreds. One in three is UTF-16."""
    family = make_family(rng, min(1 + int(rng.lognormvariate(2.5, 1.2)), 400))
    return write_inf(rng, folder, family, encoding=rng.choice(("ascii", "ascii", "utf-16")))


def write_catalog(rng, inf):
    """Signatures and hashes, which do not compress, around the attribute that the index keeps."""
    attribute = "OSAttr".encode("utf-16-le") + bytes(7) + "2:6.0,2:6.1,2:6.2\0".encode("utf-16-le")
    inf.with_suffix(".cat").write_bytes(rng.randbytes(3000) + attribute + rng.randbytes(6000))


def pack(folder, archive, *switches, keep=False):
    """Packs the folder's contents, solid unless the switches say otherwise."""
    archive = Path(archive).absolute()
    archive.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["7zz", "a", "-bso0", "-bsp0", *switches, archive, "."], cwd=folder, check=True)
    if not keep:
        shutil.rmtree(folder)
