#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A real SMTP server on 127.0.0.1 for the tests (aiosmtpd).

Each received message is written as <n>.eml (the exact bytes) with <n>.json beside it
(envelope, whether the session was encrypted, who logged in). events.log gets one line per
EHLO/HELO and per AUTH attempt. Prints "READY <port>" once it listens; stops on SIGTERM.
"""
import argparse, asyncio, json, os, signal, ssl, threading

from aiosmtpd.smtp import SMTP, AuthResult


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--out", required=True)
    ap.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--reject", action="append", default=[], help="recipient answered with 550")
    args = ap.parse_args()

    lock = threading.Lock()
    counter = [0]

    def event(line):
        with lock, open(os.path.join(args.out, "events.log"), "a") as f:
            f.write(line + "\n")

    class Handler:
        async def handle_EHLO(self, server, session, envelope, hostname, responses):
            event("EHLO " + hostname)
            session.host_name = hostname
            return responses

        async def handle_HELO(self, server, session, envelope, hostname):
            event("HELO " + hostname)
            session.host_name = hostname
            return "250 {}".format(server.hostname)

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address in args.reject:
                return "550 5.1.1 No such user here"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            with lock:
                counter[0] += 1
                n = counter[0]
            base = os.path.join(args.out, str(n))
            meta = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "tls": server.transport.get_extra_info("ssl_object") is not None,
                "login": session.auth_data if session.authenticated else None,
            }
            with open(base + ".json.tmp", "w") as f:
                json.dump(meta, f)
            with open(base + ".eml.tmp", "wb") as f:
                f.write(envelope.original_content)
            os.rename(base + ".json.tmp", base + ".json")
            os.rename(base + ".eml.tmp", base + ".eml")
            return "250 Message accepted"

    def authenticator(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode() if isinstance(auth_data.login, bytes) else auth_data.login
        password = auth_data.password.decode() if isinstance(auth_data.password, bytes) else auth_data.password
        ok = login == args.user and password == args.password
        event("AUTH {} {} {}".format(mechanism, login, "ok" if ok else "fail"))
        return AuthResult(success=ok, handled=False, auth_data=login)

    ctx = None
    if args.tls != "none":
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(args.cert, args.key)

    kwargs = dict(hostname="127.0.0.1", decode_data=False)
    if args.user:
        kwargs.update(authenticator=authenticator, auth_required=True)
    server_ssl = None
    if args.tls == "starttls":
        kwargs.update(tls_context=ctx, auth_require_tls=True)
    elif args.tls == "implicit":
        # aiosmtpd does not count implicit TLS as TLS for AUTH.
        kwargs.update(auth_require_tls=False)
        server_ssl = ctx
    else:
        kwargs.update(auth_require_tls=False)

    async def serve():
        loop = asyncio.get_running_loop()
        handler = Handler()
        server = await loop.create_server(lambda: SMTP(handler, **kwargs), "127.0.0.1", args.port,
                                          ssl=server_ssl)
        stop = asyncio.Event()
        loop.add_signal_handler(signal.SIGTERM, stop.set)
        loop.add_signal_handler(signal.SIGINT, stop.set)
        print("READY {}".format(server.sockets[0].getsockname()[1]), flush=True)
        await stop.wait()
        server.close()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
