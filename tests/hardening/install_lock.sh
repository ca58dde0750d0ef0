#!/usr/bin/env bash
# scripts/install-deps.sh while another package manager holds apt's locks:
# with stand-ins for apt-get, dpkg-query and sudo on PATH (every package missing;
# apt-get update refused twice for the lists' lock, as apt refuses it), the
# script waits with a line naming the holder, then updates and installs
# with dpkg's lock waited for too; a failure for another reason is not
# waited on.
#   install_lock.sh SOURCE_FOLDER WORK_FOLDER
set -uo pipefail
src=$1 work=$2
rm -rf "$work" && mkdir -p "$work/bin"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
# The update is refused while $STUB_DIR/held counts down; anything else
# is logged.
echo "apt-get $*" >>"$STUB_DIR/log"
case " $* " in
  *" update "*)
    n=$(cat "$STUB_DIR/held" 2>/dev/null || echo 0)
    if [ "$n" = broken ]; then echo "E: The repository is not signed." >&2; exit 100; fi
    if [ "$n" -gt 0 ]; then
      echo $((n - 1)) >"$STUB_DIR/held"
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (unattended-upgr)" >&2
      echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
      exit 100
    fi
    ;;
esac
exit 0
STUB
chmod +x "$work/bin/"*
export STUB_DIR=$work PATH="$work/bin:$PATH" DIPOLE_APT_LOCK_POLL=0
run() { (cd "$src" && bash scripts/install-deps.sh) >"$work/out.txt" 2>&1; }

echo 2 >"$work/held"
run || fail "the install failed while the lock was held for a while: $(cat "$work/out.txt")"
[ "$(grep -c "Waiting for another package manager (process 4242 (unattended-upgr)) to release apt's lock" "$work/out.txt")" = 2 ] ||
  fail "no line for each wait: $(cat "$work/out.txt")"
grep -q "Could not get lock" "$work/out.txt" && fail "apt's refusals shown although it was waited for"
[ "$(grep -c " update" "$work/log")" = 3 ] || fail "update not tried again: $(cat "$work/log")"
grep " install " "$work/log" | grep -q -- "-o DPkg::Lock::Timeout=" || fail "the install does not wait for dpkg's lock"
[ "$failed" -eq 0 ] && echo "ok: waited for the lock, then installed"

rm -f "$work/log"
echo broken >"$work/held"
run && fail "a broken update counted as success"
grep -q "Waiting" "$work/out.txt" && fail "waited on a failure that is no lock"
grep -q "not signed" "$work/out.txt" || fail "apt's own line was hidden"
[ "$(grep -c " update" "$work/log")" = 1 ] || fail "a failure that is no lock was tried again"
[ "$failed" -eq 0 ] && echo "ok: any other failure ends the install at once, with apt's line"
exit $failed
