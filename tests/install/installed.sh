#!/bin/sh
# Checks on the tree `cmake --install` lays out, staged under DESTDIR.
#   installed.sh stage BUILD STAGE PREFIX        install into STAGE/PREFIX
#   installed.sh CHECK BUILD STAGE PREFIX [ARG]  one check of the staged tree (below)
set -eu
what=$1 build=$2 stage=$3 prefix=$4
root=$stage$prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/as_player.sh"
. "$(dirname "$0")/build_folder.sh"

case $what in
stage)
    rm -rf "$stage"
    DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
    [ "$(id -u)" = 0 ] || chmod -R a-w "$root/share/gsx"
    ;;
layout)
    for f in bin/gsx bin/gsxc bin/gsxpack libexec/gsx/gsxc-movie; do [ -x "$root/$f" ] || fail "$f is not installed"; done
    # The helper gsxc runs is no command of the player's.
    [ ! -e "$root/bin/gsxc-movie" ] || fail "gsxc-movie is on the PATH"
    for f in share/man/man6/gsx.6.gz share/man/man1/gsxc.1.gz share/man/man1/gsxpack.1.gz \
             share/applications/io.gsx.gsx.desktop share/metainfo/io.gsx.gsx.metainfo.xml \
             share/doc/gsx/copyright share/doc/gsx/README.md share/doc/gsx/first-game.md; do
        [ -f "$root/$f" ] || fail "$f is not installed"
    done
    # The documents gsx(6) sends the reader to are installed where it says.
    gzip -dc "$root/share/man/man6/gsx.6.gz" | grep -q 'README.md.*share/doc/gsx' || fail "gsx(6) names no installed README"
    for s in 16 22 24 32 48 64 128 256; do
        f=$root/share/icons/hicolor/${s}x$s/apps/io.gsx.gsx.png
        [ -f "$f" ] || fail "no $s-pixel icon"
        [ "$(identify -format '%wx%h' "$f")" = "${s}x$s" ] || fail "the $s-pixel icon is $(identify -format '%wx%h' "$f")"
    done
    for l in $(grep -v '^#' "$5/po/LINGUAS"); do
        [ -f "$root/share/locale/$l/LC_MESSAGES/gsx.mo" ] || fail "the $l catalogue is not installed"
    done
    # The installed program finds its catalogues from its own place (the build's Japanese locale).
    LOCPATH=$build/locales LANG=ja_JP.UTF-8 LC_ALL= LANGUAGE= "$root/bin/gsx" --help | grep -q '^使い方: gsx' ||
        fail "the installed gsx does not speak Japanese under ja_JP.UTF-8"
    games=$(ls "$root/share/gsx/games")
    [ -n "$games" ] || fail "no bundled game is installed"
    for g in $games; do
        d=$root/share/gsx/games/$g
        [ -f "$d/Script/_system.gks" ] || fail "the bundled $g has no start script"
        # What a player's runs leave in the build's game folder stays there.
        for left in Save ZN4P_gbl.dat ScrBin; do [ ! -e "$d/$left" ] || fail "the bundled $g holds $left"; done
    done
    version=$(sed -n 's/^project(gsx VERSION \([0-9.]*\).*/\1/p' "$5/CMakeLists.txt")
    for p in gsx gsxc gsxpack; do
        got=$("$root/bin/$p" --version)
        [ "$got" = "$p $version" ] || fail "$p --version says '$got', not '$p $version'"
    done
    ;;
plays)
    # The installed runtime plays the installed story headless, as a player who cannot write it.
    XDG=$(mktemp -d)
    chmod 777 "$XDG"
    # The player's own data folder.
    [ "$(id -u)" != 0 ] || chown nobody:nogroup "$XDG"
    out=$XDG/frame.png
    game=$root/share/gsx/games/story
    status=0
    as_player "$root/bin/gsx" "$game" --headless --frames 200 --dump-frame "$out" 2>"$XDG/err" || status=$?
    cat "$XDG/err" >&2
    [ "$status" = 0 ] || fail "the installed gsx ended with status $status"
    [ "$(identify -format '%wx%h' "$out")" = 800x600 ] || fail "no 800x600 frame was written"
    [ "$(identify -format '%[fx:maxima>0]' "$out")" = 1 ] || fail "the frame is black"
    home=$(as_player "$root/bin/gsx" --where "$game" | head -n 1)
    case "$home" in "$XDG"/gsx/story-*) ;; *) fail "the game's home $home is not in the player's data folder" ;; esac
    [ -d "$home" ] || fail "the run made no home for its saves at $home"
    for left in Save ZN4P_gbl.dat ScrBin; do [ ! -e "$game/$left" ] || fail "the run wrote $left into the installed game"; done
    rm -rf "$XDG"
    ;;
check)
    # The installed compiler passes the installed story (when the build made its media).
    "$root/bin/gsxc" --check "$root/share/gsx/games/story"
    ;;
names-no-build-folder)
    found=$(naming_build_folder "$build" "$root")
    [ -z "$found" ] || fail "these name the build folder $build: $found"
    [ "${GSX_COUNTED_BUILD:-0}" != 1 ] || echo "the programs' paths of their gcov counters' files were let through"
    ;;
desktop)
    desktop-file-validate "$root/share/applications/io.gsx.gsx.desktop"
    grep -qx 'Exec=gsx %f' "$root/share/applications/io.gsx.gsx.desktop" || fail "the entry does not pass a folder"
    # It claims no file type: a folder is not the runtime's to open for every program.
    ! grep -q '^MimeType=' "$root/share/applications/io.gsx.gsx.desktop" || fail "the entry claims a type: $(grep '^MimeType=' "$root/share/applications/io.gsx.gsx.desktop")"
    grep -qx 'StartupWMClass=io.gsx.gsx' "$root/share/applications/io.gsx.gsx.desktop" || fail "the entry names no window class"
    ;;
metainfo)
    m=$root/share/metainfo/io.gsx.gsx.metainfo.xml
    appstreamcli validate --pedantic --no-net "$m"
    # What software centres show: the licence, who makes it, and the two games by name.
    for want in '<project_license>' '<developer_name>' 'Lanterns on the River' 'A Tour of gsx'; do
        grep -qF "$want" "$m" || fail "the metainfo lacks $want"
    done
    ;;
manpages)
    for f in "$root"/share/man/man*/*; do
        w=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$f" 2>&1 >/dev/null)
        [ -z "$w" ] || fail "man --warnings on $f: $w"
        w=$(gzip -dc "$f" | groff -ww -k -man -z 2>&1)
        [ -z "$w" ] || fail "groff -ww on $f: $w"
    done
    ;;
launcher)
    # The installed runtime, given no game, lists its bundled games, the story first: Delete removes it, and says so.
    # Moved elsewhere, the tree finds its bundled games again from the program's new place.
    XDG=$(mktemp -d)
    chmod 777 "$XDG"
    printf '2 key down 0xD3\n2 key up 0xD3\n' > "$XDG/in.txt"
    as_player "$root/bin/gsx" --headless --frames 3 --input "$XDG/in.txt" 2>"$XDG/err" || fail "status $?: $(cat "$XDG/err")"
    grep -qx "launcher: Removed Lanterns on the River from the list." "$XDG/err" || fail "the bundled story was not listed: $(cat "$XDG/err")"
    grep -qx -- "-$root/share/gsx/games/story" "$XDG/gsx/games.list" || fail "the list keeps no removal"
    moved=$stage/moved
    rm -rf "$moved"
    cp -a "$root" "$moved"
    rm -rf "$XDG/gsx"
    as_player "$moved/bin/gsx" --headless --frames 3 --input "$XDG/in.txt" 2>"$XDG/err" || fail "status $?: $(cat "$XDG/err")"
    grep -qx -- "-$moved/share/gsx/games/story" "$XDG/gsx/games.list" || fail "the moved tree did not find its story"
    rm -rf "$XDG" "$moved"
    ;;
window)
    # The installed launcher in a window (the X server of DISPLAY): started with no argument it
    # opens, and a folder dropped onto it as a file manager drops one (XDND) is added.
    xwin=$5
    [ -n "${DISPLAY:-}" ] || { echo "skipped: no X server (DISPLAY)"; exit 77; }
    XDG=$(mktemp -d)
    game="$XDG/dropped game"
    mkdir -p "$game/Script"
    printf ':start\nGameEnd 0\n' > "$game/Script/_system.gks"
    # A lock of its own: the account may be playing a game of its own meanwhile.
    mkdir -p "$XDG/lock"
    SDL_AUDIODRIVER=dummy XDG_DATA_HOME=$XDG XDG_CACHE_HOME=$XDG/cache GSX_LOCK_DIR=$XDG/lock "$root/bin/gsx" &
    pid=$!
    trap 'kill $pid 2>/dev/null; rm -rf "$XDG"' EXIT
    id=$("$xwin" wait "gsx launcher" 60 | cut -d' ' -f1) || fail "no launcher window"
    # The window names its desktop entry (StartupWMClass) and carries the project's icon.
    class=$(xprop -id "$id" WM_CLASS)
    echo "$class"
    [ "$class" = 'WM_CLASS(STRING) = "io.gsx.gsx", "io.gsx.gsx"' ] || fail "the window's class is $class"
    grep -qx 'StartupWMClass=io.gsx.gsx' "$root/share/applications/io.gsx.gsx.desktop" || fail "the entry names no window class"
    icon=$(xprop -id "$id" -notype -f _NET_WM_ICON 32c ' = $0 x $1, $2+' _NET_WM_ICON | head -c 300)
    echo "$icon"
    case $icon in "_NET_WM_ICON = 64 x 64, "*) ;; *) fail "the window has no 64-pixel icon: $icon" ;; esac
    # Drawn, not blank: its middle pixel is opaque (ARGB, alpha first).
    middle=$(xprop -id "$id" -notype -f _NET_WM_ICON 32c " = \$$((2 + 32 * 64 + 32))" _NET_WM_ICON)
    [ "$(( ${middle#*= } >> 24 & 255 ))" = 255 ] || fail "the icon's middle is not drawn: $middle"
    # Its list is drawn: the evening blue round the panel, the panel's face, the selected row
    # (the bundled story) in its light blue.
    for i in $(seq 300); do
        [ "$("$xwin" pixel "$id" 4 4)" = 1e2a44 ] && break
        sleep 0.1
    done
    for at in "4 4 1e2a44" "400 300 f0f0f0" "600 100 ccdaf0"; do
        set -- $at
        got=$("$xwin" pixel "$id" "$1" "$2")
        [ "$got" = "$3" ] || fail "the window shows $got at ($1, $2), not $3"
    done
    "$xwin" drop "$id" "$game" || fail "the launcher window took no drop"
    for i in $(seq 300); do
        grep -qxF "$game" "$XDG/gsx/games.list" 2>/dev/null && break
        sleep 0.1
    done
    grep -qxF "$game" "$XDG/gsx/games.list" || fail "the dropped folder was not added"
    # Return plays the game just added (it is chosen, Play has the focus): the game runs in a
    # process of its own (its compiled script appears in its cache home) and the launcher's
    # window comes back.
    xdotool mousemove --window "$id" 300 300
    xdotool key --clearmodifiers Return
    compiled="$(XDG_DATA_HOME=$XDG XDG_CACHE_HOME=$XDG/cache "$root/bin/gsx" --where "$game" | sed -n 2p)/ScrBin/_system.gkx"
    for i in $(seq 600); do
        [ -f "$compiled" ] && break
        sleep 0.1
    done
    [ -f "$compiled" ] || fail "Return did not play the dropped game"
    "$xwin" wait "gsx launcher" 60 >/dev/null || fail "the launcher did not come back after the game"
    "$xwin" close "$id"
    wait $pid || fail "the launcher ended with status $?"
    trap - EXIT
    rm -rf "$XDG"
    ;;
*)
    fail "no check $what"
    ;;
esac
