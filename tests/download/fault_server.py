#!/usr/bin/env python3
"""A local HTTP server with one path per fault, for the download tests.

Listens on 127.0.0.1 only, on the port given as the first argument (0: any
free port), and writes the port it listens on as one line on standard output.
A folder given as the second argument is served too: /files/NAME is the file
NAME in it, dated by its modification time. Runs until killed.
"""
import email.utils
import http.server
import os
import sys
import time

FOLDER = None

# The good file and its Last-Modified time: 2026-09-01 12:00:00 UTC.
GOOD_BODY = b"COMET 1P/Halley\nq 0.587104 e 0.967277\n"
GOOD_TIME = 1788264000


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def send_body(self, status, body, content_type="text/plain", last_modified=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        if last_modified is not None:
            self.send_header("Last-Modified", email.utils.formatdate(last_modified, usegmt=True))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def not_modified_since(self, last_modified):
        since = self.headers.get("If-Modified-Since")
        if since is None:
            return False
        try:
            return email.utils.parsedate_to_datetime(since).timestamp() >= last_modified
        except (TypeError, ValueError):
            return False

    def good(self):
        if self.not_modified_since(GOOD_TIME):
            self.send_response(304)
            self.end_headers()
        else:
            self.send_body(200, GOOD_BODY, last_modified=GOOD_TIME)

    def served_file(self, name):
        path = os.path.join(FOLDER, name) if FOLDER and "/" not in name else None
        if path is None or not os.path.isfile(path):
            self.send_body(404, b"no such file\n")
            return
        modified = int(os.stat(path).st_mtime)
        if self.not_modified_since(modified):
            self.send_response(304)
            self.end_headers()
            return
        with open(path, "rb") as f:
            self.send_body(200, f.read(), last_modified=modified)

    def do_GET(self):
        path = self.path
        if path.startswith("/files/"):
            self.served_file(path[len("/files/"):])
        elif path == "/good":
            self.good()
        elif path == "/good-undated":
            self.send_body(200, GOOD_BODY)
        elif path == "/agent":
            self.send_body(200, self.headers.get("User-Agent", "").encode())
        elif path == "/html":
            self.send_body(200, b"<!DOCTYPE html><html><body>Service unavailable</body></html>\n",
                           content_type="text/html")
        elif path.startswith("/status/"):
            status = int(path[len("/status/"):])
            self.send_body(status, b"error page\n")
        elif path == "/short":
            # Announces 1000 bytes, sends 100, closes.
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(GOOD_BODY[:10] * 10)
            self.wfile.flush()
            self.close_connection = True
        elif path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"COMET")
            self.wfile.flush()
            time.sleep(30)
        elif path == "/big":
            self.send_body(200, b"COMET" + b"x" * 4995)
        elif path == "/big-chunked":
            # No length announced: 5 chunks of 1000 bytes.
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for _ in range(5):
                self.wfile.write(b"3e8\r\n" + b"COMET" * 200 + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/to-file":
            self.redirect("file:///etc/passwd")
        elif path.startswith("/redirect/"):
            # /redirect/N: N redirects before the good file.
            left = int(path[len("/redirect/"):])
            if left > 0:
                self.redirect("/redirect/%d" % (left - 1))
            else:
                self.good()
        else:
            self.send_body(404, b"no such path\n")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that hangs up early (a time-out, a size limit) is expected.
        pass


def main():
    global FOLDER
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    FOLDER = sys.argv[2] if len(sys.argv) > 2 else None
    server = Server(("127.0.0.1", port), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
