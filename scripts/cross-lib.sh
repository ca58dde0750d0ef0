# Shared by the scripts of the cross builds (windows.sh, web.sh): sourced.
# cross_begin NAME ARGS...: goes to the project's root ($root) and reads the
# scripts' one option, --test, into run_tests (1 or 0).
cross_begin() {
  local name=$1
  shift
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  cd "$root"
  run_tests=0
  case "${1:-}" in
    --test) run_tests=1 ;;
    "") ;;
    *) echo "usage: bash scripts/$name [--test]" >&2; exit 2 ;;
  esac
}
