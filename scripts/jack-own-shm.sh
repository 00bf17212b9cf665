# shellcheck shell=bash
# Sourced first by the host checks that start a JACK server of their own.
# JACK keeps its servers' registry and sockets in /dev/shm, shared by every
# server on the machine, and a server that is killed leaves its entry there
# (after eight, no server starts: "Too many servers already active"). As root,
# the check re-runs itself in a /dev/shm of its own, apart from stale entries
# and from other checks' servers. Where that is refused, it runs on the shared
# one.
if [[ -z "${TONEQUIVER_OWN_SHM:-}" && $EUID -eq 0 ]] && unshare --mount true 2>/dev/null; then
  # shellcheck disable=SC2016 # expanded by the inner shell
  TONEQUIVER_OWN_SHM=1 exec unshare --mount bash -c \
    'mount -t tmpfs tmpfs /dev/shm; exec "$0" "$@"' "$(realpath "$0")" "$@"
fi
