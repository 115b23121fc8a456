// A shell function that starts a private X screen (Xvfb), with openbox on it unless asked
// for a bare one, for the tests that drive the game through shell scripts.
#pragma once

#include <string>

// Defines `desktop WxH [bare]`: starts Xvfb at that size (and openbox unless bare), exports
// DISPLAY and sets $xvfb and $wm (their pids; $wm empty when bare). The server takes a number
// of its own under X's lock file (a server started with -displayfd takes none, and two started
// together could share a number): it is ready once the lock names its pid and it answers, and
// the window manager once it has named its own pid and said what it supports (xdotool asks the
// latter). A number taken already, or a start that fails, is tried again with another. Prints
// "nodesktop" and fails after five tries. scratch is a folder of the script's own. What is
// still running when the script ends is ended with it. The server keeps running as it is when
// its last client goes (-noreset): one that starts afresh then drops the clients that come
// meanwhile, and on a bare screen the game would meet it so, just after the readiness check.
inline std::string desktopStartFunction(const std::string& scratch) {
    (void)scratch;
    return "trap 'kill $wm $bus $xvfb 2>/dev/null' EXIT\n"
           "desktop() {\n"
           "  desk_args=\"$*\"\n"
           "  for try in 1 2 3 4 5; do\n"
           "    n=$(( $(od -An -N2 -tu2 /dev/urandom) % 4000 + 1000 ))\n"
           "    Xvfb :$n -screen 0 \"$1\"x24 -nolisten tcp -noreset >/dev/null 2>&1 & xvfb=$!\n"
           "    export DISPLAY=:$n\n"
           "    wm=; up=0\n"
           "    for i in $(seq 300); do kill -0 $xvfb 2>/dev/null || break\n"
           "      [ \"$(tr -d ' \\n' 2>/dev/null < /tmp/.X$n-lock)\" = \"$xvfb\" ] && xprop -root >/dev/null 2>&1 && "
           "{ up=1; break; }; sleep 0.1; done\n"
           "    if [ $up = 1 ] && [ \"$2\" != bare ]; then\n"
           "      up=0; openbox --sm-disable >/dev/null 2>&1 & wm=$!\n"
           "      for i in $(seq 300); do kill -0 $wm 2>/dev/null || break\n"
           "        xprop -root _OPENBOX_PID 2>/dev/null | grep -q \"= $wm\\$\" && "
           "xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW && { up=1; break; }; sleep 0.1; done\n"
           "    fi\n"
           "    [ $up = 1 ] && return 0\n"
           "    kill $wm $xvfb 2>/dev/null; wait $wm $xvfb 2>/dev/null\n"
           "  done\n"
           "  wm=; echo nodesktop; return 1\n"
           "}\n";
}

// Defines `nowindow`, for a script that started the game ($pid, its output in the file $glog)
// and found no window of it: prints "nowindow", then whether the game still runs (and what
// windows named gsx it has, mapped or not) or how it ended, and the last lines it wrote.
inline std::string noWindowFunction() {
    return "nowindow() { echo nowindow\n"
           "  if kill -0 $pid 2>/dev/null; then echo \"game still runs\"\n"
           "    for w in $(xdotool search --name '^gsx$' 2>/dev/null); do "
           "echo \"game window $w $(xwininfo -id $w | grep 'Map State')\"; done\n"
           "  else wait $pid; echo \"game ended $?\"; fi\n"
           "  tail -n 20 \"$glog\" 2>/dev/null | sed 's/^/game: /'; }\n";
}

// Shell functions that watch the game's box in window $win over a red page, through the xwin
// tool at xwin (its "other" finds the pixels that are not red: "COUNT LEFT TOP RIGHT BOTTOM"):
//   other    prints what is not red
//   boxup    waits until something is (the box), and less than the whole window
//   boxgone  waits until nothing is (the page whole again)
// Each wait gives up after 8 s and then fails.
inline std::string boxWatchFunctions(const std::string& xwin) {
    return "other() { '" + xwin +
           "' other $win FF0000; }\n"
           "boxup() { for i in $(seq 80); do set -- $(other); [ \"${1:-0}\" -gt 0 ] && [ \"$1\" -lt 200000 ] && "
           "return 0; sleep 0.1; done; return 1; }\n"
           "boxgone() { for i in $(seq 80); do set -- $(other); [ \"${1:-1}\" -eq 0 ] && return 0; sleep 0.1; done; "
           "return 1; }\n";
}

// Defines `manager NAME` for a screen that `desktop` started bare: starts the window manager
// NAME there (openbox, fluxbox, icewm, twm, xfwm4, i3, or i3float: i3 with every window
// floating), its settings and any home it writes in the folder scratch, and sets $wm. Ready once
// some client redirects the root's children (xwin, the tool at xwin, looks) and, for all but
// twm, the manager names itself and says what it supports. xfwm4 reads its settings over a
// session bus of its own ($bus, ended with the script, and with it the settings daemon it
// starts), and its compositor is off so that a window's own pixels are read.
// A manager that ends at once or is not ready within 30 s most likely met another one: a
// neighbour's server that raced this one for its display number (see `desktop`), so the desktop
// is started again and the manager with it. Prints "nomanager NAME" and fails after five tries.
inline std::string managerStartFunction(const std::string& scratch, const std::string& xwin) {
    const std::string home = "'" + scratch + "/wmhome'";
    return "manager() {\n"
           "  for mtry in 1 2 3 4 5; do\n"
           "  mkdir -p " +
           home +
           "\n"
           "  case $1 in\n"
           "    openbox) openbox --sm-disable >/dev/null 2>&1 & wm=$! ;;\n"
           "    fluxbox) HOME=" +
           home +
           " fluxbox >/dev/null 2>&1 & wm=$! ;;\n"
           "    icewm) HOME=" +
           home +
           " icewm >/dev/null 2>&1 & wm=$! ;;\n"
           "    twm) printf 'UsePPosition \"on\"\\nRandomPlacement\\nDecorateTransients\\nNoGrabServer\\n"
           "TitleFont \"fixed\"\\nResizeFont \"fixed\"\\nMenuFont \"fixed\"\\nIconFont \"fixed\"\\n"
           "IconManagerFont \"fixed\"\\n' >" +
           home + "/twmrc\n      twm -f " + home +
           "/twmrc >/dev/null 2>&1 & wm=$! ;;\n"
           "    xfwm4) [ -n \"$bus\" ] || eval \"$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | "
           "{ read -r a; read -r p; echo \"bus=$p; export DBUS_SESSION_BUS_ADDRESS='$a'\"; })\"\n"
           "      HOME=" +
           home +
           " NO_AT_BRIDGE=1 xfwm4 --compositor=off >/dev/null 2>&1 & wm=$! ;;\n"
           "    i3|i3float) printf '# i3 config file (v4)\\n' >" +
           home + "/i3config\n      [ $1 = i3float ] && printf 'for_window [class=\".*\"] floating enable\\n' >>" +
           home + "/i3config\n      i3 -c " + home +
           "/i3config >/dev/null 2>&1 & wm=$! ;;\n"
           "    *) echo \"nomanager $1\"; return 1 ;;\n"
           "  esac\n"
           "  for i in $(seq 300); do kill -0 $wm 2>/dev/null || break\n"
           "    '" +
           xwin +
           "' managed && { [ $1 = twm ] || { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' "
           "&& xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; }; } && return 0; sleep 0.1\n"
           "  done\n"
           "  kill $wm 2>/dev/null; wait $wm 2>/dev/null; wm=\n"
           "  [ -n \"$desk_args\" ] || break\n"
           "  kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; desktop $desk_args || break\n"
           "  done\n"
           "  echo \"nomanager $1\"; return 1\n"
           "}\n";
}
