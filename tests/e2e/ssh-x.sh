# X11 forwarded by a real OpenSSH on the loopback (sourced after lib.sh), as an operator looks at
# the computer by the radio from elsewhere: start_forwarding_sshd starts sshd on a free port of
# 127.0.0.1 with X11 forwarding and a key made for the test; start_x_with_cookie a private X
# server that asks for a cookie;
# start_program_over_ssh runs the program through `ssh -X`, which then sees DISPLAY=localhost:NN.0.
# The ssh client's process is program_pid: what it writes (bytes_written) is the program's X
# traffic, the requests to the X server and the replies and events going back.
sshd_pid=""
remote_pid=""

start_forwarding_sshd() {
  local dir="$work/sshd" port
  mkdir -p "$dir"
  chmod 700 "$dir"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key" && ssh-keygen -q -t ed25519 -N '' -f "$dir/client_key" ||
    { echo "FAIL: ssh-keygen is missing (Debian's openssh-client)"; exit 1; }
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  # The forwarded display's cookie goes into a file of the test (SetEnv), not into the user's
  # ~/.Xauthority. StrictModes off: the key lies in a scratch folder under /tmp, which every user may write to.
  cat >"$dir/config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_key
PidFile $dir/pid
AuthorizedKeysFile $dir/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
X11Forwarding yes
X11UseLocalhost yes
X11DisplayOffset 10
XAuthLocation /usr/bin/xauth
SetEnv XAUTHORITY=$dir/forwarded-xauthority
PrintMotd no
LogLevel ERROR
EOF
  # As root, sshd wants its privilege separation folder, which its service makes at boot.
  [ "$(id -u)" -ne 0 ] || [ -d /run/sshd ] || mkdir -p -m 0755 /run/sshd
  [ -x /usr/sbin/sshd ] || { echo "FAIL: /usr/sbin/sshd is missing (Debian's openssh-server)"; exit 1; }
  /usr/sbin/sshd -D -f "$dir/config" -E "$dir/log" &
  sshd_pid=$!
  ssh_command=(ssh -F /dev/null -p "$port" -i "$dir/client_key" -o IdentitiesOnly=yes -o BatchMode=yes
               -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR)
  for _ in $(seq 100); do
    "${ssh_command[@]}" 127.0.0.1 true 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: sshd did not start: $(cat "$dir/log")"
  exit 1
}

stop_forwarding_sshd() {
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null && wait "$sshd_pid" 2>/dev/null
  sshd_pid=""
}

# A private X server (start_x's arguments) that lets in only clients with its cookie, as a
# desktop's does (ssh's untrusted forwarding needs one); XAUTHORITY names the file that holds it.
start_x_with_cookie() {  # [WIDTHxHEIGHT[xDEPTH]] [Xvfb option...]
  rm -f "$work/xauthority"
  # The server takes every cookie of the file, whatever display it is written for.
  xauth -q -f "$work/xauthority" add :0 . "$(mcookie)" 2>/dev/null
  start_x "${1:-1024x768}" "${@:2}" -auth "$work/xauthority"
}

# Starts the program in a scratch copy of a directory through ssh -X, as start_program does
# locally. program_pid is the ssh client, which ends with the program's status (wait_exit waits for
# it, and the cleanup's kill of it ends the program's connection); remote_pid is the program.
start_program_over_ssh() {  # directory
  rm -rf "$work/run"
  cp -r "$1" "$work/run"
  rm -f "$work/remote.pid"
  "${ssh_command[@]}" -X 127.0.0.1 "cd '$work/run' && echo \$\$ >'$work/remote.pid' && exec '$build/hearmap'" \
    >"$work/program.out" 2>"$work/program.err" &
  program_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/remote.pid" ] && remote_pid=$(cat "$work/remote.pid") && kill -0 "$remote_pid" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: the program did not start over ssh: $(cat "$work/program.err")"
  exit 1
}
