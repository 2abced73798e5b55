#!/usr/bin/env python3
"""Simulator of the Ecotrace traceability service, for tests and the demo.

Loopback only. Speaks the two login routes and answers any other path as an
operation resource (after checking the token), records every request it
receives, and fails on demand through rules set on the command line or the
control endpoint.

  ecotrace_sim.py [--port N] [--control-port N] [--cert server.pem --key server.key]
                  [--record requests.jsonl] [--port-file FILE]
                  [--email E --password P --cnpj C] [--rule JSON]...

The first line on standard output is "ECOTRACE-SIM LISTENING <base URL>"; with
--control-port a second one is "ECOTRACE-SIM CONTROL <control URL>".

Control endpoint (not recorded), on the service port and, with
--control-port, on a port of its own that stays up while the service is down:
  GET    /_sim/health            {"ok": true}
  GET    /_sim/requests          every request received, oldest first
  DELETE /_sim/requests          forget them
  GET    /_sim/accepted          every operation answered as accepted ({"path", "body"})
  POST   /_sim/rules             add a rule (object) or rules (array)
  DELETE /_sim/rules             remove every rule
  POST   /_sim/down              stop listening: connections are refused
                                 (body {"for_ms": N}: come back up by itself after N ms)
  POST   /_sim/up                listen again on the same port
  POST   /_sim/reset             rules, requests, accepted, tokens cleared; up again

A rule changes the answer to the requests it matches:
  {"match": "login" | "login_ia" | "operation" | "any" | "/exact/path",
   "times": N,                   how many requests it applies to (default: all)
   "status": 500, "body": "text or JSON value", "content_type": "...",
   "delay_ms": 3000,             silence before answering (or before the
                                 normal answer when no status/body is given)
   "drop": "close" | "reset",    close the connection without any reply
   "huge_bytes": N,              200 with a JSON body of about N bytes
   "no_token": true,             login answers success without "token"
   "not_json": true,             200 with a body that is not JSON (a proxy's page)
   "hang": true,                 read the request, never answer (until the client leaves)
   "accept": true,               with hang, drop or delay_ms: the operation is taken (counts as
                                 accepted) before the silence or the dropped connection, as a
                                 service that stored it and lost the way back
   "trickle_ms": 400,            the normal answer, its body one byte every N ms
   "reply_delay_ms": 1500,       take the request as usual (an operation counts as
                                 accepted), then hold the answer N ms
   "refuse": "text",             200 {"success": false, "msg": text}: the service refuses
   "not_http": true,             answer bytes that are not HTTP, then close
   "body_contains": "text"}      only requests whose body holds this text (one station's lot)
"times" is how many calls fail before the service recovers.
"""

import argparse
import http.server
import json
import secrets
import select
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse

LOGIN = "/Ecotrace/Autenticacao"
LOGIN_IA = "/auth/get-token"
MASK = "****"


class State:
    def __init__(self, args):
        self.lock = threading.Lock()
        self.requests = []
        self.accepted = []
        self.rules = []
        self.tokens = set()
        self.service = None  # the listening service (for down/up)
        self.email = args.email
        self.password = args.password
        self.cnpj = args.cnpj
        self.record_file = open(args.record, "a", encoding="utf-8") if args.record else None
        for r in args.rule or []:
            self.add_rules(json.loads(r))

    def add_rules(self, value):
        items = value if isinstance(value, list) else [value]
        with self.lock:
            for it in items:
                if not isinstance(it, dict):
                    raise ValueError("a rule is a JSON object")
                rule = dict(it)
                rule.setdefault("match", "any")
                self.rules.append(rule)

    def take_rule(self, kind, path, body=""):
        with self.lock:
            for rule in self.rules:
                m = rule.get("match")
                if m not in ("any", kind, path):
                    continue
                if "body_contains" in rule and rule["body_contains"] not in body:
                    continue
                times = rule.get("times")
                if times is not None:
                    if times <= 0:
                        continue
                    rule["times"] = times - 1
                return dict(rule)
        return None

    def record(self, entry):
        with self.lock:
            self.requests.append(entry)
            if self.record_file:
                self.record_file.write(json.dumps(masked(entry), ensure_ascii=False) + "\n")
                self.record_file.flush()

    def accept(self, path, body):
        with self.lock:
            self.accepted.append({"path": path, "body": body})

    def new_token(self):
        tok = "tok-" + secrets.token_hex(16)
        with self.lock:
            self.tokens.add(tok)
        return tok

    def token_ok(self, tok):
        with self.lock:
            return tok in self.tokens


def masked(entry):
    """The file copy of a request: no password and no token in it."""
    e = json.loads(json.dumps(entry))
    for k in list(e["headers"].keys()):
        if k.lower() in ("x-access-token", "authorization"):
            e["headers"][k] = MASK
    if e["path"] in (LOGIN, LOGIN_IA):
        try:
            body = json.loads(e["body"])
            if isinstance(body, dict) and "password" in body:
                body["password"] = MASK
            e["body"] = json.dumps(body, ensure_ascii=False)
        except ValueError:
            e["body"] = MASK
    return e


def header(headers, name):
    for k, v in headers.items():
        if k.lower() == name.lower():
            return v
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "EcotraceSim/1.0"

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            sys.stderr.write("ecotrace-sim: " + (fmt % args) + "\n")

    # -- plumbing -------------------------------------------------------
    def body_bytes(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n > 0 else b""

    trickle_ms = 0
    reply_delay_ms = 0

    def reply(self, status, body, content_type="application/json; charset=utf-8"):
        if not isinstance(body, (bytes, bytearray)):
            if not isinstance(body, str):
                body = json.dumps(body, ensure_ascii=False)
            body = body.encode("utf-8")
        if self.reply_delay_ms:
            delay, self.reply_delay_ms = self.reply_delay_ms, 0
            time.sleep(delay / 1000.0)
        if self.trickle_ms:
            return self.trickle(status, body, content_type)
        try:
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass  # the client gave up (time-out): nothing to answer

    def trickle(self, status, body, content_type):
        """Status and headers at once, then the body one byte at a time: never
        silent for long, never done soon."""
        reason = http.server.BaseHTTPRequestHandler.responses.get(status, ("",))[0]
        head = (f"HTTP/1.0 {status} {reason}\r\nContent-Type: {content_type}\r\n"
                f"Content-Length: {len(body)}\r\n\r\n").encode("latin-1")
        self.close_connection = True
        try:
            self.connection.sendall(head)
            for i in range(len(body)):
                time.sleep(self.trickle_ms / 1000.0)
                self.connection.sendall(body[i:i + 1])
        except OSError:
            pass  # the client gave up

    def hang(self, limit_s=120):
        """Hold the connection without a word until the client closes it."""
        self.close_connection = True
        end = time.monotonic() + limit_s
        while time.monotonic() < end:
            try:
                r, _, _ = select.select([self.connection], [], [], 0.2)
                if r and not self.connection.recv(1, socket.MSG_PEEK):
                    return
            except (OSError, ValueError):
                return

    def not_http(self):
        self.close_connection = True
        try:
            self.connection.sendall(b"SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n")
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def drop(self, how):
        self.close_connection = True
        try:
            if how == "reset":
                # Linger 0 and close: the peer sees a reset, not an orderly end.
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.connection.close()
            else:
                self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_DELETE(self):
        self.handle_any("DELETE")

    # -- dispatch -------------------------------------------------------
    taken = False

    def handle_any(self, method):
        state = self.server.state
        self.taken = False
        raw = self.body_bytes()
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        if path.startswith("/_sim/"):
            return self.control(method, path, raw)

        entry = {
            "time": time.strftime("%Y-%m-%dT%H:%M:%S"),
            "method": method,
            "path": path,
            "query": url.query,
            "headers": {k: v for k, v in self.headers.items()},
            "body": raw.decode("utf-8", errors="replace"),
        }
        state.record(entry)

        kind = "login" if path == LOGIN else "login_ia" if path == LOGIN_IA else "operation"
        rule = state.take_rule(kind, path, entry["body"])
        if rule:
            if rule.get("accept") and kind == "operation":
                state.accept(path, raw.decode("utf-8", errors="replace"))
                self.taken = True
            if rule.get("delay_ms"):
                time.sleep(rule["delay_ms"] / 1000.0)
            if rule.get("hang"):
                return self.hang()
            if rule.get("not_http"):
                return self.not_http()
            if rule.get("trickle_ms"):
                self.trickle_ms = int(rule["trickle_ms"])
            if rule.get("reply_delay_ms"):
                self.reply_delay_ms = int(rule["reply_delay_ms"])
            if rule.get("drop"):
                return self.drop(rule["drop"])
            if "refuse" in rule:
                return self.reply(200, {"success": False, "msg": rule["refuse"]})
            if rule.get("huge_bytes"):
                n = int(rule["huge_bytes"])
                return self.reply(200, b'{"success":true,"msg":"' + b"x" * n + b'"}')
            if rule.get("not_json"):
                return self.reply(200, "<html><body>Service Unavailable</body></html>", "text/html")
            if "status" in rule or "body" in rule:
                return self.reply(rule.get("status", 200), rule.get("body", ""),
                                  rule.get("content_type", "application/json; charset=utf-8"))
        if kind == "login":
            return self.login(raw, ["cnpj", "email", "password"], "error", rule)
        if kind == "login_ia":
            return self.login(raw, ["email", "password"], "message", rule)
        return self.operation(method, path, url.query, raw)

    def control(self, method, path, raw):
        state = self.server.state
        if path == "/_sim/health" and method == "GET":
            return self.reply(200, {"ok": True})
        if path == "/_sim/accepted" and method == "GET":
            with state.lock:
                return self.reply(200, list(state.accepted))
        if path == "/_sim/down" and method == "POST":
            try:
                opts = json.loads(raw.decode("utf-8") or "{}")
            except ValueError:
                opts = {}
            if state.service:
                state.service.down(opts.get("for_ms") if isinstance(opts, dict) else None)
            return self.reply(200, {"ok": True})
        if path == "/_sim/up" and method == "POST":
            if state.service:
                state.service.up()
            return self.reply(200, {"ok": True})
        if path == "/_sim/requests":
            if method == "GET":
                with state.lock:
                    return self.reply(200, list(state.requests))
            if method == "DELETE":
                with state.lock:
                    state.requests.clear()
                return self.reply(200, {"ok": True})
        if path == "/_sim/rules":
            if method == "POST":
                try:
                    state.add_rules(json.loads(raw.decode("utf-8")))
                except ValueError as e:
                    return self.reply(400, {"error": str(e)})
                return self.reply(200, {"ok": True})
            if method == "DELETE":
                with state.lock:
                    state.rules.clear()
                return self.reply(200, {"ok": True})
        if path == "/_sim/reset" and method == "POST":
            with state.lock:
                state.rules.clear()
                state.requests.clear()
                state.accepted.clear()
                state.tokens.clear()
            if state.service:
                state.service.up()
            return self.reply(200, {"ok": True})
        return self.reply(404, {"error": "rota de controle desconhecida"})

    def check_json_headers(self, member):
        ctype = header(self.headers, "Content-Type") or ""
        if ctype.split(";")[0].strip().lower() != "application/json":
            self.reply(415, {member: "Content-Type deve ser application/json"})
            return False
        return True

    def login(self, raw, members, err_member, rule):
        state = self.server.state
        if not self.check_json_headers(err_member):
            return
        if self.path.startswith(LOGIN) and (header(self.headers, "Cache-Control") or "") != "no-cache":
            return self.reply(400, {err_member: "Cache-Control ausente"})
        try:
            pairs = json.loads(raw.decode("utf-8"), object_pairs_hook=lambda p: p)
        except ValueError:
            return self.reply(400, {err_member: "JSON inválido"})
        if not isinstance(pairs, list) or [k for k, _ in pairs] != members:
            return self.reply(400, {err_member: "Membros esperados: " + ", ".join(members)})
        body = dict(pairs)
        if any(not isinstance(body[k], str) for k in members):
            return self.reply(400, {err_member: "Membros devem ser textos"})
        if ((state.email is not None and body["email"] != state.email)
                or (state.password is not None and body["password"] != state.password)
                or ("cnpj" in body and state.cnpj is not None and body["cnpj"] != state.cnpj)):
            return self.reply(401, {err_member: "Credenciais inválidas"})
        if rule and rule.get("no_token"):
            return self.reply(200, {"success": True, "msg": "Autenticado"})
        return self.reply(200, {"success": True, "token": state.new_token()})

    def operation(self, method, path, query, raw):
        state = self.server.state
        tok = header(self.headers, "x-access-token")
        auth = header(self.headers, "Authorization") or ""
        if tok is None and auth.startswith("Bearer "):
            tok = auth[len("Bearer "):]
        if not tok:
            return self.reply(401, {"message": "Token não informado"})
        if not state.token_ok(tok):
            return self.reply(401, {"message": "Token inválido"})
        if method in ("POST", "PUT"):
            if not self.check_json_headers("error"):
                return
            if (header(self.headers, "Cache-Control") or "") != "no-cache":
                return self.reply(400, {"error": "Cache-Control ausente"})
            if raw:
                try:
                    json.loads(raw.decode("utf-8"))
                except ValueError:
                    return self.reply(400, {"error": "JSON inválido"})
        low = path.lower()
        q = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
        if "codigobarras" in low:
            return self.reply(200, {"success": True, "msg": {
                "cod_barra": "789" + q.get("in_nr_sequencial", "0").zfill(6) + q.get("in_nr_lado", "0"),
                "dt_abate": q.get("in_dt_abate", "") + "T00:00:00.000Z",
                "nr_sequencial": q.get("in_nr_sequencial", ""),
                "nr_lote_abate": q.get("in_nr_lote_abate", ""),
                "tipo_selo": "SISBOV",
                "pesoVivo": "450.00",
                "pesoCarcaca": "241.37",
                "pesoPagadoria": "240.00",
                "nr_lado": q.get("in_nr_lado", ""),
            }})
        if "sequencial" in low and method == "GET":
            return self.reply(200, {"success": True, "sequenceNr": q.get("sequenceNr"),
                                    "sideNr": q.get("sideNr"), "slaughterDt": q.get("slaughterDt")})
        if not self.taken:
            state.accept(path, raw.decode("utf-8", errors="replace"))
        return self.reply(200, {"success": True, "msg": "Registro recebido"})


class ControlHandler(Handler):
    """The control port: only /_sim/ routes."""

    def handle_any(self, method):
        raw = self.body_bytes()
        path = urllib.parse.urlsplit(self.path).path
        if not path.startswith("/_sim/"):
            return self.reply(404, {"error": "porta de controle: só /_sim/"})
        return self.control(method, path, raw)


class Service:
    """The listening service, which the control routes take down and bring up."""

    def __init__(self, host, port, state, ctx, quiet):
        self.host, self.port, self.state, self.ctx, self.quiet = host, port, state, ctx, quiet
        self.lock = threading.Lock()
        self.server = None
        self.timer = None
        state.service = self
        self.up()

    def up(self):
        with self.lock:
            if self.timer:
                self.timer.cancel()
                self.timer = None
            if self.server:
                return
            for _ in range(50):  # the old socket may take a moment to let go of the port
                try:
                    self.server = Server((self.host, self.port), self.state, self.ctx, self.quiet)
                    break
                except OSError:
                    time.sleep(0.1)
            if not self.server:
                raise OSError("cannot listen on port %d again" % self.port)
            self.port = self.server.server_address[1]
            threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.2},
                             daemon=True).start()

    def down(self, for_ms=None):
        with self.lock:
            if self.server:
                srv, self.server = self.server, None
                srv.shutdown()
                srv.server_close()
            if for_ms:
                self.timer = threading.Timer(for_ms / 1000.0, self.up)
                self.timer.daemon = True
                self.timer.start()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, addr, state, ssl_ctx, quiet, handler=None):
        self.state = state
        self.ssl_ctx = ssl_ctx
        self.quiet = quiet
        super().__init__(addr, handler or Handler)

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the request's own thread, so a client that
        # refuses the certificate does not hold up the others.
        if self.ssl_ctx:
            request.settimeout(10)
            try:
                request = self.ssl_ctx.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
            request.settimeout(None)
        try:
            super().finish_request(request, client_address)
        except (ConnectionResetError, BrokenPipeError, ssl.SSLError):
            pass


def main():
    p = argparse.ArgumentParser(description="Ecotrace service simulator (loopback only)")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--control-port", type=int,
                   help="also serve the /_sim/ routes on this port (0 = any free one); it stays up "
                        "while the service is down")
    p.add_argument("--cert", help="server certificate (PEM); with --key serves HTTPS")
    p.add_argument("--key", help="server private key (PEM)")
    p.add_argument("--record", help="append every request as a JSON line (password and token masked)")
    p.add_argument("--port-file", help="write the port number to this file once listening")
    p.add_argument("--email", help="accepted login e-mail (any when absent)")
    p.add_argument("--password", help="accepted login password (any when absent)")
    p.add_argument("--cnpj", help="accepted company tax number (any when absent)")
    p.add_argument("--rule", action="append", help="a failure rule (JSON), as for POST /_sim/rules")
    p.add_argument("--quiet", action="store_true", help="no access log on standard error")
    args = p.parse_args()

    if args.host not in ("127.0.0.1", "localhost", "::1"):
        p.error("the simulator listens on the loopback interface only")
    if bool(args.cert) != bool(args.key):
        p.error("--cert and --key go together")

    ctx = None
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)

    state = State(args)
    service = Service(args.host, args.port, state, ctx, args.quiet)
    scheme = "https" if ctx else "http"
    if args.port_file:
        with open(args.port_file, "w", encoding="ascii") as f:
            f.write(str(service.port) + "\n")
    print(f"ECOTRACE-SIM LISTENING {scheme}://127.0.0.1:{service.port}", flush=True)
    control = None
    if args.control_port is not None:
        control = Server((args.host, args.control_port), state, None, args.quiet, ControlHandler)
        threading.Thread(target=control.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
        print(f"ECOTRACE-SIM CONTROL http://127.0.0.1:{control.server_address[1]}", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    finally:
        service.down()
        if control:
            control.shutdown()
            control.server_close()

if __name__ == "__main__":
    main()
