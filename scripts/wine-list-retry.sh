#!/usr/bin/env bash
# The Windows tests' runner under wine (cmake/tests.cmake sets it on each test
# program): runs EMULATOR... PROGRAM [ARG...] as given. wine now and then
# hangs as a program exits, its output complete (the build's discovery of
# test_game_play's tests waited out its minute so once, and the build
# stopped): a listing of the tests (--gtest_list_tests, well under a second)
# is given 40 seconds and run once more if it hangs; its lines are passed on
# only from the run that ended. A test's own run is left to ctest (its
# timeout, and a second try for wine's faults at exit, test.sh).
#   scripts/wine-list-retry.sh env WINEDEBUG=... wine test_x.exe --gtest_list_tests
case " $* " in
  *" --gtest_list_tests "*) ;;
  *) exec "$@" ;;
esac
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  timeout 40 "$@" >"$out"
  status=$?
  if [ "$status" != 124 ]; then
    cat "$out"
    exit "$status"
  fi
  echo "wine-list-retry: the listing hung (attempt $attempt of 2): $*" >&2
done
exit 124
