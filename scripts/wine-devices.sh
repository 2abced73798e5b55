# Sourced by scripts/windows-tests.sh (after windows-env.sh): the devices a Windows desk has,
# made for Wine on this machine.
#   pcr_wine_cups_start DIR   a private cupsd (its own folders in DIR, a socket, no network)
#                             with one raw queue, the default, whose backend writes each job to
#                             DIR/out/ETIQUETAS.prn; sets PCR_WINE_CUPS_SERVER (for CUPS_SERVER:
#                             Wine's printers are the queues libcups reports) and PCR_WINE_FILA
#   pcr_wine_com1_start DIR   a reader on a pseudo-terminal (scripts/wine-serial-reader.py) that
#                             Wine's COM1 leads to; sets PCR_WINE_COM, PCR_WINE_COM_RECEBIDO
#   pcr_wine_sessao_remota N  programs started from now on run in a remote-desktop session
#                             whose client machine is N (pcr_wine_sessao_console undoes it)
#   pcr_wine_devices_stop DIR undoes the devices
# Each start prints why it could not and returns 1; nothing is left half made.

pcr_wine_cups_start() {
  local d="$1" cupsd lpadmin i
  cupsd="$(PATH="$PATH:/usr/sbin:/sbin" command -v cupsd || true)"
  lpadmin="$(PATH="$PATH:/usr/sbin:/sbin" command -v lpadmin || true)"
  if [ -z "$cupsd" ] || [ -z "$lpadmin" ]; then
    echo "cupsd or lpadmin not installed (Debian packages cups-daemon, cups-client)"
    return 1
  fi
  if ! ls /usr/lib/x86_64-linux-gnu/libcups.so.2* >/dev/null 2>&1; then
    echo "Wine reads printers through libcups.so.2, not installed (Debian package libcups2)"
    return 1
  fi
  rm -rf "$d/cups"
  mkdir -p "$d/cups"/{etc,spool,cache,state,log,run,lib/backend,out}
  # cupsd runs the backend as lp when started by root: it must reach the folders and write the job.
  chmod 755 "$d" "$d/cups"
  chmod 1777 "$d/cups/out"
  ln -s /usr/lib/cups/daemon "$d/cups/lib/daemon"
  ln -s /usr/lib/cups/filter "$d/cups/lib/filter"
  cat >"$d/cups/lib/backend/arquivo" <<'EOF'
#!/bin/sh
# The job goes whole into the file the device URI names (arquivo:/path), renamed into place.
if [ $# -eq 0 ]; then echo 'direct arquivo "Unknown" "Arquivo de teste"'; exit 0; fi
out=${DEVICE_URI#arquivo:}
if [ $# -ge 6 ]; then cat "$6" >"$out.tmp"; else cat >"$out.tmp"; fi
chmod 644 "$out.tmp"
mv "$out.tmp" "$out"
EOF
  chmod 555 "$d/cups/lib/backend/arquivo"
  local c="$d/cups" usuario=""
  [ "$(id -u)" = 0 ] && usuario=$'User lp\nGroup lp\nSystemGroup root'
  cat >"$c/etc/cups-files.conf" <<EOF
FileDevice Yes
ServerRoot $c/etc
ServerBin $c/lib
RequestRoot $c/spool
CacheDir $c/cache
StateDir $c/state
TempDir $c/spool
ErrorLog $c/log/error_log
AccessLog $c/log/access_log
PageLog $c/log/page_log
Sandboxing Relaxed
$usuario
EOF
  cat >"$c/etc/cupsd.conf" <<EOF
Listen $c/run/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
Order allow,deny
Allow all
</Location>
<Policy default>
<Limit All>
Order deny,allow
</Limit>
</Policy>
EOF
  "$cupsd" -f -c "$c/etc/cupsd.conf" -s "$c/etc/cups-files.conf" >"$c/log/cupsd.out" 2>&1 &
  echo $! >"$c/run/cupsd.pid"
  for i in $(seq 100); do [ -S "$c/run/cups.sock" ] && break; sleep 0.1; done
  if [ ! -S "$c/run/cups.sock" ]; then
    echo "cupsd did not start: $(tail -3 "$c/log/cupsd.out" "$c/log/error_log" 2>/dev/null | tr '\n' ' ')"
    pcr_wine_cups_stop "$d"
    return 1
  fi
  if ! "$lpadmin" -h "$c/run/cups.sock" -p ETIQUETAS -E -v "arquivo:$c/out/ETIQUETAS.prn" -m raw >"$c/log/lpadmin.out" 2>&1 ||
    ! "$lpadmin" -h "$c/run/cups.sock" -d ETIQUETAS >>"$c/log/lpadmin.out" 2>&1; then
    echo "lpadmin failed: $(tr '\n' ' ' <"$c/log/lpadmin.out")"
    pcr_wine_cups_stop "$d"
    return 1
  fi
  PCR_WINE_CUPS_SERVER="$c/run/cups.sock"
  PCR_WINE_FILA="$(pcr_windows_path "$c/out/ETIQUETAS.prn")"
}

pcr_wine_cups_stop() {
  local c="$1/cups"
  if [ -f "$c/run/cupsd.pid" ]; then
    kill "$(cat "$c/run/cupsd.pid")" 2>/dev/null || true
    wait "$(cat "$c/run/cupsd.pid")" 2>/dev/null || true
    rm -f "$c/run/cupsd.pid"
  fi
  unset PCR_WINE_CUPS_SERVER PCR_WINE_FILA
}

# The reader's codes: a 15-digit ear tag and an RFID tag, each framed STX ... CR.
pcr_wine_com1_start() {
  local d="$1" i
  if ! command -v python3 >/dev/null; then
    echo "python3 is missing (it plays the reader on a pseudo-terminal)"
    return 1
  fi
  mkdir -p "$d/com1"
  python3 "$(dirname "${BASH_SOURCE[0]}")/wine-serial-reader.py" --link "$d/com1/leitor" \
    --received "$d/com1/recebido" --limit 1800 105500123400017 982000123456789 \
    >"$d/com1/leitor.out" 2>&1 &
  echo $! >"$d/com1/leitor.pid"
  for i in $(seq 50); do [ -L "$d/com1/leitor" ] && break; sleep 0.1; done
  if [ ! -L "$d/com1/leitor" ]; then
    echo "the reader's pseudo-terminal was not made: $(tr '\n' ' ' <"$d/com1/leitor.out")"
    pcr_wine_com1_stop "$d"
    return 1
  fi
  # Wine's mount manager makes dosdevices/com1 from this key when Wine starts.
  "$WINE" reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$d/com1/leitor" /f >/dev/null 2>&1
  PCR_WINE_COM=COM1
  PCR_WINE_COM_RECEBIDO="$(pcr_windows_path "$d/com1/recebido")"
}

pcr_wine_com1_stop() {
  local d="$1"
  if [ -f "$d/com1/leitor.pid" ]; then
    kill "$(cat "$d/com1/leitor.pid")" 2>/dev/null || true
    wait "$(cat "$d/com1/leitor.pid")" 2>/dev/null || true
    rm -f "$d/com1/leitor.pid"
    "$WINE" reg delete 'HKLM\Software\Wine\Ports' /v COM1 /f >/dev/null 2>&1 || true
  fi
  unset PCR_WINE_COM PCR_WINE_COM_RECEBIDO
}

# A remote-desktop session: Windows writes the client machine's name as CLIENTNAME into the
# session's volatile environment, and every program of the session gets it from there (Wine
# does the same, so a ClientName exported on Linux never reaches a Windows program).
pcr_wine_sessao_remota() {
  "$WINE" reg add 'HKCU\Volatile Environment' /v CLIENTNAME /d "$1" /f >/dev/null 2>&1
}
# Back to a console session, as Wine's prefix has it.
pcr_wine_sessao_console() {
  "$WINE" reg add 'HKCU\Volatile Environment' /v CLIENTNAME /d Console /f >/dev/null 2>&1 || true
}

pcr_wine_devices_stop() {
  pcr_wine_com1_stop "$1"
  pcr_wine_cups_stop "$1"
}
