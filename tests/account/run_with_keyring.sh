#!/bin/sh
# Runs the account tests' secret-service case inside a private session bus with an unlocked
# keyring of its own (a temporary home), so the desktop's secret service is really used.
# Usage: run_with_keyring.sh <test_account>
set -e
test_program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec timeout 60 dbus-run-session -- sh -c '
  echo -n unlock | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  QX_SECRET_SERVICE_TEST=1 "$0" --gtest_filter="SecretService.*"
' "$test_program"
