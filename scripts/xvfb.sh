# The one way the scripts start a virtual X server; sourced:
#   . scripts/xvfb.sh
#   start_xvfb [SCREEN]
# starts Xvfb on the first free display number (Xvfb picks it), waits until it
# takes connections and exports DISPLAY for it. SCREEN is WIDTHxHEIGHTxDEPTH,
# 1024x768x24 unless given. Each call starts a server of its own. stop_xvfb
# stops every server started so; start_xvfb has the shell's exit do that,
# unless the shell has an exit trap already, which must then call stop_xvfb.
# Xvfb is Debian's package xvfb, which scripts/setup.sh installs.
zariz_xvfb_pids=()

start_xvfb() {
  local screen=${1:-1024x768x24} file pid
  file=$(mktemp)
  Xvfb -displayfd 9 -screen 0 "$screen" -nolisten tcp 9>"$file" >/dev/null 2>&1 &
  pid=$!
  zariz_xvfb_pids+=("$pid")
  [ -n "$(trap -p EXIT)" ] || trap stop_xvfb EXIT
  # Xvfb writes the display's number when it takes connections.
  for _ in $(seq 100); do
    [ -s "$file" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$file" ]; then
    rm -f "$file"
    echo "Xvfb did not start" >&2
    return 1
  fi
  DISPLAY=":$(head -n 1 "$file")"
  export DISPLAY
  rm -f "$file"
}

stop_xvfb() {
  local pid
  for pid in "${zariz_xvfb_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  zariz_xvfb_pids=()
}
