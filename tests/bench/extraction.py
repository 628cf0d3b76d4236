"""A solid archive of 40 driver folders, each with an INF and binaries that compress as drivers do."""

import random
import shutil
import subprocess
from pathlib import Path

FOLDERS = 40
FILES = 25

chance = random.Random(1)
fragments = [chance.randbytes(chance.randint(2, 12)) for _ in range(20_000)]

for number in range(FOLDERS):
    folder = Path("content", f"driver{number}")
    folder.mkdir(parents=True)
    (folder / "driver.inf").write_text("[Version]\n")
    for file in range(FILES):
        count = int(chance.expovariate(1 / 12_000))
        (folder / f"file{file}.sys").write_bytes(b"".join(chance.choices(fragments, k=count)))

subprocess.run(["7zz", "a", "-bso0", "-bsp0", "-mx=5", "../pack.7z", "."], cwd="content", check=True)
shutil.rmtree("content")
