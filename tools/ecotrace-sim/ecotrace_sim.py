#!/usr/bin/env python3
"""Simulator of the Ecotrace traceability service, for tests and the demo.

Loopback only. Speaks the two login routes and answers any other path as an
operation resource (after checking the token), records every request it
receives, and fails on demand through rules set on the command line or the
control endpoint.

  ecotrace_sim.py [--port N] [--cert server.pem --key server.key]
                  [--record requests.jsonl] [--port-file FILE]
                  [--email E --password P --cnpj C] [--rule JSON]...

The first line on standard output is "ECOTRACE-SIM LISTENING <base URL>".

Control endpoint (not recorded):
  GET    /_sim/health            {"ok": true}
  GET    /_sim/requests          every request received, oldest first
  DELETE /_sim/requests          forget them
  POST   /_sim/rules             add a rule (object) or rules (array)
  DELETE /_sim/rules             remove every rule
  POST   /_sim/reset             rules, requests and tokens cleared

A rule changes the answer to the requests it matches:
  {"match": "login" | "login_ia" | "operation" | "any" | "/exact/path",
   "times": N,                   how many requests it applies to (default: all)
   "status": 500, "body": "text or JSON value", "content_type": "...",
   "delay_ms": 3000,             silence before answering (or before the
                                 normal answer when no status/body is given)
   "drop": "close" | "reset",    close the connection without any reply
   "huge_bytes": N,              200 with a JSON body of about N bytes
   "no_token": true,             login answers success without "token"
   "not_json": true}             200 with a body that is not JSON
"""

import argparse
import http.server
import json
import secrets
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
        self.rules = []
        self.tokens = set()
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

    def take_rule(self, kind, path):
        with self.lock:
            for rule in self.rules:
                m = rule.get("match")
                if m not in ("any", kind, path):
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

    def reply(self, status, body, content_type="application/json; charset=utf-8"):
        if not isinstance(body, (bytes, bytearray)):
            if not isinstance(body, str):
                body = json.dumps(body, ensure_ascii=False)
            body = body.encode("utf-8")
        try:
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass  # the client gave up (time-out): nothing to answer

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
    def handle_any(self, method):
        state = self.server.state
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
        rule = state.take_rule(kind, path)
        if rule:
            if rule.get("delay_ms"):
                time.sleep(rule["delay_ms"] / 1000.0)
            if rule.get("drop"):
                return self.drop(rule["drop"])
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
                state.tokens.clear()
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
        return self.reply(200, {"success": True, "msg": "Registro recebido"})


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, addr, state, ssl_ctx, quiet):
        self.state = state
        self.ssl_ctx = ssl_ctx
        self.quiet = quiet
        super().__init__(addr, Handler)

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
    server = Server((args.host, args.port), state, ctx, args.quiet)
    port = server.server_address[1]
    scheme = "https" if ctx else "http"
    if args.port_file:
        with open(args.port_file, "w", encoding="ascii") as f:
            f.write(str(port) + "\n")
    print(f"ECOTRACE-SIM LISTENING {scheme}://127.0.0.1:{port}", flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
