#!/bin/sh
# The Debian package cpack makes of the build.
#   deb.sh build BUILD OUT        make it into OUT (one .deb)
#   deb.sh inspect BUILD OUT      its control fields and contents, and what lintian says
#   deb.sh system BUILD OUT       install it on this machine and remove it again (only with
#                                 GSX_TEST_SYSTEM_INSTALL=1: it changes the system)
set -eu
what=$1 build=$2 out=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/build_folder.sh"
deb() {
    set -- "$out"/gsx_*.deb
    [ -f "$1" ] || fail "no package in $out"
    echo "$1"
}

case $what in
build)
    rm -rf "$out"
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 || { cat "$out.log"; fail "cpack failed"; }
    deb >/dev/null
    ;;
inspect)
    p=$(deb)
    dpkg-deb --info "$p"
    info=$(dpkg-deb --field "$p" Package Section Depends)
    echo "$info" | grep -qx 'Package: gsx' || fail "the package is not named gsx"
    # The face the bundled games' text is drawn with; the description names the two games.
    echo "$info" | grep -q "Depends:.*fonts-ipafont-gothic" || fail "Depends names no Japanese face: $info"
    description=$(dpkg-deb --field "$p" Description)
    for title in 'Lanterns on the River' 'A Tour of gsx'; do
        echo "$description" | grep -qF "$title" || fail "the description does not name $title: $description"
    done
    # The shared libraries' packages, as dpkg-shlibdeps found them from the programs.
    for lib in libsdl2-2.0-0 libpng16-16 libvorbisfile3 libavformat libavcodec libswscale libswresample libavutil libfreetype6 libfontconfig1 libc6 libstdc++6; do
        echo "$info" | grep -q "Depends:.*$lib" || fail "Depends names no $lib: $info"
    done
    contents=$(dpkg-deb --contents "$p")
    echo "$contents"
    for f in ./usr/bin/gsx ./usr/bin/gsxc ./usr/bin/gsxpack ./usr/share/man/man6/gsx.6.gz ./usr/share/man/man1/gsxc.1.gz ./usr/share/man/man1/gsxpack.1.gz \
             ./usr/share/applications/io.gsx.gsx.desktop ./usr/share/metainfo/io.gsx.gsx.metainfo.xml \
             ./usr/share/icons/hicolor/48x48/apps/io.gsx.gsx.png ./usr/share/gsx/games/story/Script/_system.gks \
             ./usr/share/doc/gsx/copyright ./usr/libexec/gsx/gsxc-movie; do
        echo "$contents" | grep -q " $f\$" || fail "the package lacks $f"
    done
    x=$(mktemp -d)
    dpkg-deb -x "$p" "$x"
    found=$(naming_build_folder "$build" "$x")
    rm -rf "$x"
    [ -z "$found" ] || fail "the package names the build folder: $found"
    ! echo "$contents" | grep -q ' ./usr/bin/gsxc-movie$' || fail "the helper gsxc-movie is on the PATH"
    echo "== lintian"
    said=$(lintian --display-info --tag-display-limit 0 "$p" 2>/dev/null || true)
    echo "$said"
    # Left to whoever publishes the package: the maintainer's address, while it is the default
    # (set with -DGSX_PACKAGE_CONTACT=...). The games' scripts are CP932 text
    # (national-encoding), as the engine reads them.
    allowed=' bogus-mail-host'
    dpkg-deb --field "$p" Maintainer | grep -q '@localhost>' || allowed='^$'
    new=$(echo "$said" | grep '^E:' | grep -v -e "$allowed" || true)
    [ -z "$new" ] || fail "lintian reports errors: $new"
    # Debian's hardening, and no command without its manual page.
    new=$(echo "$said" | grep -e ' hardening-no-' -e ' no-manual-page' || true)
    [ -z "$new" ] || fail "lintian reports: $new"
    ;;
system)
    if [ "${GSX_TEST_SYSTEM_INSTALL:-}" != 1 ]; then
        echo "skipped: set GSX_TEST_SYSTEM_INSTALL=1 to install the package on this machine"
        exit 77
    fi
    p=$(deb)
    if [ "$(id -u)" -eq 0 ]; then sudo=; else sudo=sudo; fi
    ! dpkg-query -W -f='${Status}' gsx 2>/dev/null | grep -q "ok installed" || fail "gsx is already installed here; not touching it"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "$p"
    version=$(dpkg-deb --field "$p" Version)
    [ "$(/usr/bin/gsx --version)" = "gsx $version" ] || fail "the installed gsx says $(/usr/bin/gsx --version)"
    XDG=$(mktemp -d)
    chmod 777 "$XDG"
    . "$(dirname "$0")/as_player.sh"
    as_player /usr/bin/gsx /usr/share/gsx/games/story --headless --frames 100 --dump-frame "$XDG/f.png"
    [ -f "$XDG/f.png" ] || fail "the installed gsx wrote no frame"
    /usr/bin/gsxc --check /usr/share/gsx/games/story
    man -w gsx | grep -q /usr/share/man/man6/gsx.6 || fail "man does not find gsx(6)"
    rm -rf "$XDG"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y gsx
    for f in /usr/bin/gsx /usr/bin/gsxc /usr/bin/gsxpack /usr/share/gsx /usr/share/applications/io.gsx.gsx.desktop; do
        [ ! -e "$f" ] || fail "$f is left after the removal"
    done
    ! dpkg-query -W -f='${Status}' gsx 2>/dev/null | grep -q "ok installed" || fail "dpkg still lists gsx"
    ;;
esac
