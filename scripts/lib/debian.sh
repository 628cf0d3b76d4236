# What the project takes from Debian: packages installed on the host, and source and backported
# packages unpacked under build/. The latter come through private apt lists made from the host's own
# mirrors, so the host's apt sources stay as they are.

debian_release=bookworm

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# install_packages PACKAGE...: installs those that are missing.
install_packages() {
    local package missing=()
    for package; do
        [[ $(dpkg-query --show --showformat '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] ||
            missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    say "Installing ${missing[*]}"
    as_root dpkg --add-architecture i386
    as_root apt-get -qq update || say "Some package lists could not be updated; trying with those at hand."
    quietly as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 install --yes --no-install-recommends "${missing[@]}"
}

# debian_mirrors FORMAT FILTER...: one line for each of the host's Debian mirrors that match.
debian_mirrors() {
    local query=(apt-get indextargets --format "$1" 'Identifier: Packages' 'Origin: Debian' 'Component: main'
        "${@:2}")
    # Container images come with their package lists emptied.
    [[ -n $("${query[@]}") ]] || as_root apt-get -qq update >&2
    "${query[@]}" | sort -u | grep . || die "apt knows no mirror of Debian $debian_release"
}

# private_apt FOLDER ARGUMENT...: apt-get, run in FOLDER on the sources.list that lies there.
private_apt() (
    cd "$1"
    mkdir -p lists/partial parts
    quietly apt-get -o Dir::Etc::SourceList="$PWD/sources.list" -o Dir::Etc::SourceParts="$PWD/parts" \
        -o Dir::State::Lists="$PWD/lists" -o Dir::Cache="$PWD" -o Dir::Cache::pkgcache= \
        -o Dir::Cache::srcpkgcache= -o Acquire::Languages=none -o Acquire::Retries=3 "${@:2}"
)

# fresh_apt_folder: prints the path of an empty folder for private_apt.
fresh_apt_folder() {
    rm -rf "$build/apt"
    mkdir -p "$build/apt"
    printf '%s\n' "$build/apt"
}

# fetch_sources PACKAGE[/RELEASE]...: unpacks each missing source package as build/deps/PACKAGE.
fetch_sources() {
    local request name apt=
    for request; do
        name=${request%/*}
        [[ ! -d $build/deps/$name ]] || continue
        say "Fetching the sources of $name"
        if [[ -z $apt ]]; then
            apt=$(fresh_apt_folder)
            debian_mirrors 'deb-src $(REPO_URI) $(RELEASE) $(COMPONENT)' >"$apt/sources.list"
            private_apt "$apt" update
        fi
        private_apt "$apt" source --download-only "$request"
        quietly dpkg-source --extract "$apt/${name}"_*.dsc "$apt/$name"
        mkdir -p "$build/deps"
        mv "$apt/$name" "$build/deps/$name"
    done
    [[ -z $apt ]] || rm -rf "$apt"
}

# fetch_backported_file PACKAGE FILE DESTINATION: takes one file out of a backported package.
fetch_backported_file() {
    local apt
    say "Fetching ${2##*/} from $debian_release-backports"
    apt=$(fresh_apt_folder)
    debian_mirrors "deb [arch=amd64] \$(REPO_URI) $debian_release-backports main" \
        "Codename: $debian_release" >"$apt/sources.list"
    private_apt "$apt" update
    private_apt "$apt" download "$1/$debian_release-backports"
    dpkg-deb --fsys-tarfile "$apt/$1"_*.deb | tar --extract --directory "$apt" ".$2"
    mv "$apt$2" "$3"
    rm -rf "$apt"
}
