# Sourced by the scripts of this folder that run Windows programs, not run.

wineserver=/usr/lib/wine/wineserver

# start_wine <prefix>: Wine for the programs this script runs, in the prefix (made when missing), until it exits.
# The prefix is made whole before any program starts: a program started while Wine still sets a new prefix up may
# end at once with nothing printed. Then the Wine server and the services of the prefix start once, with nothing
# of a program's output to hold: started by the first program, they would keep its output pipe open, and whoever
# reads it would wait on it. The server stays up between the programs, and goes with the script.
start_wine() {
  mkdir -p "$1"
  export WINEPREFIX=$1 WINEDEBUG=-all LANG=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
  trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
  /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
  "$wineserver" -w
  "$wineserver" -p </dev/null >/dev/null 2>&1
  /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
}
