# Sourced by the install checks. as_player CMD...: runs a command as a player who does not own
# the installed tree: as root (who may write anywhere) through setpriv as nobody, else as
# ourselves (the caller makes the tree read-only). XDG names the player's data and home folder.
as_player() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
            env DISPLAY= WAYLAND_DISPLAY= XDG_DATA_HOME="$XDG" HOME="$XDG" ${FONTCONFIG_FILE:+FONTCONFIG_FILE="$FONTCONFIG_FILE"} "$@"
    else
        env XDG_DATA_HOME="$XDG" "$@"
    fi
}
