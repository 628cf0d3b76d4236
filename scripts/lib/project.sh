# Where things lie, and how the scripts speak. Every script sources this file first.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)
build=$root/build

# The default preset builds in build/ itself, each other one in a folder of its name there.
preset=${PRESET:-default}
preset_build=$build
[[ $preset == default ]] || preset_build=$build/$preset

say() {
    printf '%s\n' "$*" >&2
}

die() {
    say "error: $*"
    exit 1
}

# quietly COMMAND...: shows the command's output only when it fails.
quietly() {
    local output status=0
    output=$("$@" 2>&1 </dev/null) || status=$?
    ((status == 0)) || say "$output"
    return "$status"
}

# take_lock NAME: waits until no other script of this checkout holds the lock, then holds it on
# descriptor 9 until the script ends.
take_lock() {
    mkdir -p "$build"
    exec 9>"$build/$1.lock"
    if ! flock --nonblock 9; then
        say "Waiting for another $1 in this checkout to end..."
        flock 9
    fi
}
