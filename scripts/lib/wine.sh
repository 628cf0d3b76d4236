# This checkout's own Wine, under build/wine/: the `wine` and `wineserver` commands in bin/, the prefix,
# and sessions, which start a display and a server and end both again.

wine_home=$build/wine
debian_wine=/usr/lib/wine

# Some kernels refuse every 32-bit program. KFW_EMULATE=1 tries the way round them on any host.
needs_emulation() {
    [[ -n ${KFW_EMULATE-} ]] || ! /lib/ld-linux.so.2 --version &>/dev/null
}

# Builds a tree that is Debian's Wine but for its 32-bit loader, which runs under QEMU's user mode.
# Wine starts its loaders from beside the real ntdll.so, so that one file is copied and not linked.
make_emulated_wine() {
    local tree=$1 arch
    mkdir -p "$tree/lib/wine" "$tree/share"
    for arch in i386 x86_64; do
        mkdir "$tree/lib/$arch-linux-gnu"
        cp -as "/usr/lib/$arch-linux-gnu/wine" "$tree/lib/$arch-linux-gnu/"
        cp --remove-destination {/usr,"$tree"}"/lib/$arch-linux-gnu/wine/$arch-unix/ntdll.so"
    done
    ln -s /usr/share/wine "$tree/share/wine"
    ln -s "$debian_wine/wineserver64" "$tree/lib/wine/wineserver"
    cp "$debian_wine/wine64" "$tree/lib/wine/wine64"
    cp "$debian_wine/wine" "$tree/lib/wine/wine32"

    # The release's own QEMU crashes as soon as Wine starts a second thread.
    fetch_backported_file qemu-user /usr/bin/qemu-i386 "$tree/lib/wine/qemu-i386"

    # Without -0 a 32-bit process can start no child and opens no window.
    cat >"$tree/lib/wine/wine" <<'LOADER'
#!/bin/sh
WINELOADERNOEXEC=1 exec "${0%/*}/qemu-i386" -0 "$0" "${0%/*}/wine32" "$@"
LOADER
    chmod +x "$tree/lib/wine/wine"
}

# write_launcher NAME PROGRAM: makes PROGRAM the command NAME of a session.
write_launcher() {
    printf '#!/bin/bash\nexec %q "$@"\n' "$2" >"$wine_home/bin/$1"
    chmod +x "$wine_home/bin/$1"
}

# Makes bin/ unless it was made here for the installed Wine: the copies must match what they link to.
prepare_wine() {
    local loaders=$debian_wine stamp
    if needs_emulation; then
        loaders=$wine_home/emulated/lib/wine
    fi
    stamp="$wine_home $loaders $(dpkg-query --show wine64)"
    [[ $(cat "$wine_home/bin/stamp" 2>/dev/null) != "$stamp" ]] || return 0

    rm -rf "$wine_home"
    mkdir -p "$wine_home/bin"
    [[ $loaders == "$debian_wine" ]] || make_emulated_wine "$wine_home/emulated"
    write_launcher wine "$loaders/wine"
    write_launcher wine64 "$loaders/wine64"
    write_launcher wineserver "$debian_wine/wineserver64"
    printf '%s\n' "$stamp" >"$wine_home/bin/stamp"
}

start_display() {
    local pipe=$wine_home/display number
    rm -f "$pipe"
    mkfifo "$pipe"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$pipe" 9>&- </dev/null &>"$wine_home/xvfb.log" &
    display_pid=$!
    read -r -t 60 number <"$pipe" || die "Xvfb did not start: see $wine_home/xvfb.log"
    export DISPLAY=:$number
    unset WAYLAND_DISPLAY
}

stop_wineserver() {
    wineserver --kill || true
    wineserver --wait || true
}

# HOME is the prefix's own while it is made, or Wine would link its Desktop and Documents to the user's.
create_prefix() {
    say "Creating the Wine prefix"
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX/home"
    XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority} HOME=$WINEPREFIX/home XDG_CONFIG_HOME=$WINEPREFIX/home \
        timeout --foreground 900 wine64 wineboot --init 9>&- </dev/null &>"$wine_home/wineboot.log" ||
        die "wineboot failed: see $wine_home/wineboot.log"
    wineserver --wait
    # Wine does not always find its own fonts, and then draws the window's texts and buttons in a stand-in.
    cp /usr/share/wine/fonts/{tahoma,tahomabd,marlett}.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    touch "$WINEPREFIX/complete"
}

# Wine's services inherit the output of the program that wakes them, and whoever read that output would
# wait for them to end. So they are started here, with a log of their own.
start_wineserver() {
    wineserver --persistent 9>&- </dev/null &>"$wine_home/services.log"
    wine64 cmd /c exit 9>&- </dev/null &>>"$wine_home/services.log" ||
        die "Wine did not start: see $wine_home/services.log"
}

session_end() {
    trap '' INT TERM HUP
    [[ -z ${command_pid-} ]] || kill "$command_pid" 2>/dev/null || true
    stop_wineserver
    [[ -z ${display_pid-} ]] || kill "$display_pid" 2>/dev/null || true
    wait
}

# session_begin own|users [nested]: sets up the environment, on a display of its own or on the user's. The
# session lasts until the script exits. KFW_PREFIX names another prefix than that of the tests. A nested one
# runs inside another session, which holds the lock already.
session_begin() {
    [[ ${2-} == nested ]] || take_lock session
    unset WINEARCH WINELOADER WINESERVER WINEDLLPATH
    export KFW_WINE_SESSION=$wine_home
    export WINEPREFIX=$wine_home/${KFW_PREFIX:-prefix}
    export PATH=$wine_home/bin:$PATH
    export LC_ALL=C.UTF-8
    export WINEDEBUG=${WINEDEBUG--all}
    # No offers to download Mono and Gecko, no entries in the user's menus, no crash dialog.
    export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

    trap session_end EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM

    # A session that was killed outright has left its server, tied to a display that may be gone.
    stop_wineserver
    [[ $1 == users ]] || start_display
    [[ -e $WINEPREFIX/complete ]] || create_prefix
    start_wineserver
}

# session_run COMMAND...: runs it as a job, because the shell handles no signal while it waits for a
# foreground command.
session_run() {
    local status=0
    env --default-signal=INT,QUIT "$@" 9>&- <&0 &
    command_pid=$!
    wait "$command_pid" || status=$?
    command_pid=
    return "$status"
}
