#!/bin/sh
# Checks on the tree `cmake --install` lays out, staged under DESTDIR.
#   installed.sh stage BUILD STAGE PREFIX        install into STAGE/PREFIX
#   installed.sh CHECK BUILD STAGE PREFIX [ARG]  one check of the staged tree (below)
set -eu
what=$1 build=$2 stage=$3 prefix=$4
root=$stage$prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/as_player.sh"

case $what in
stage)
    rm -rf "$stage"
    DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
    [ "$(id -u)" = 0 ] || chmod -R a-w "$root/share/gsx"
    ;;
layout)
    for f in bin/gsx bin/gsxc bin/gsxpack; do [ -x "$root/$f" ] || fail "$f is not installed"; done
    for f in share/man/man6/gsx.6.gz share/man/man1/gsxc.1.gz share/man/man1/gsxpack.1.gz \
             share/applications/io.gsx.gsx.desktop share/metainfo/io.gsx.gsx.metainfo.xml; do
        [ -f "$root/$f" ] || fail "$f is not installed"
    done
    for s in 16 22 24 32 48 64 128 256; do
        f=$root/share/icons/hicolor/${s}x$s/apps/io.gsx.gsx.png
        [ -f "$f" ] || fail "no $s-pixel icon"
        [ "$(identify -format '%wx%h' "$f")" = "${s}x$s" ] || fail "the $s-pixel icon is $(identify -format '%wx%h' "$f")"
    done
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
    # The installed runtime plays the installed demo headless, as a player who cannot write it.
    XDG=$(mktemp -d)
    chmod 777 "$XDG"
    out=$XDG/frame.png
    game=$root/share/gsx/games/demo
    status=0
    as_player "$root/bin/gsx" "$game" --headless --frames 200 --dump-frame "$out" 2>"$XDG/err" || status=$?
    cat "$XDG/err" >&2
    [ "$status" = 0 ] || fail "the installed gsx ended with status $status"
    [ "$(identify -format '%wx%h' "$out")" = 800x600 ] || fail "no 800x600 frame was written"
    [ "$(identify -format '%[fx:maxima>0]' "$out")" = 1 ] || fail "the frame is black"
    grep -q "saves are kept in $XDG/gsx/demo-" "$XDG/err" || fail "the saves did not go to the player's data folder"
    for left in Save ZN4P_gbl.dat; do [ ! -e "$game/$left" ] || fail "the run wrote $left into the installed game"; done
    rm -rf "$XDG"
    ;;
check)
    # The installed compiler passes the installed demo (when the build made its media).
    "$root/bin/gsxc" --check "$root/share/gsx/games/demo"
    ;;
names-no-build-folder)
    found=$(grep -rlF "$build" "$root" || true)
    [ -z "$found" ] || fail "these name the build folder $build: $found"
    ;;
desktop)
    desktop-file-validate "$root/share/applications/io.gsx.gsx.desktop"
    grep -qx 'Exec=gsx %f' "$root/share/applications/io.gsx.gsx.desktop" || fail "the entry does not pass a folder"
    ;;
metainfo)
    appstreamcli validate --no-net "$root/share/metainfo/io.gsx.gsx.metainfo.xml"
    ;;
manpages)
    for f in "$root"/share/man/man*/*; do
        w=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$f" 2>&1 >/dev/null)
        [ -z "$w" ] || fail "man --warnings on $f: $w"
        w=$(gzip -dc "$f" | groff -ww -k -man -z 2>&1)
        [ -z "$w" ] || fail "groff -ww on $f: $w"
    done
    ;;
*)
    fail "no check $what"
    ;;
esac
