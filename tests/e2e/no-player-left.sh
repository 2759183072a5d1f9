#!/bin/sh
# Fails when a process of the given player binary outlived the test that started it (its parent
# is no program of this build), and kills it. A process forked by the player that never reached
# exec counts too: it still runs the player's binary, under whatever thread name it had.
player=$(readlink -f "$1")
bin=$(dirname "$player")
left=0
for exe in /proc/[0-9]*/exe; do
  pid=${exe#/proc/}
  pid=${pid%/exe}
  [ "$(readlink "$exe" 2>/dev/null)" = "$player" ] || continue
  parent=$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || continue
  case $(readlink "/proc/$parent/exe" 2>/dev/null) in
    "$bin"/*) continue ;; # still with its test
  esac
  echo "left behind: pid $pid ($(cat "/proc/$pid/comm" 2>/dev/null)), parent $parent"
  kill -KILL "$pid" 2>/dev/null
  left=1
done
exit $left
