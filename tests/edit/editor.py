"""Starts and stops fonttab-edit for the tests: the program, its URL line, its port and token,
and requests to it over http.client; and the tests' list of failures."""
import http.client
import json
import re
import signal
import subprocess
import sys

URL = re.compile(r"http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+)\n")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def report():
    """Prints the failures and exits with status 1 if there are any."""
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


class Editor:
    def __init__(self, program, path, *options, cwd=None, runner=(), env=None):
        """Starts program on path, in the environment env when given; runner is a command
        that runs it, such as setpriv's."""
        self.process = subprocess.Popen([*runner, program, *options, path], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, cwd=cwd, env=env)
        self.line = self.process.stdout.readline().decode()
        match = URL.fullmatch(self.line)
        if not match:
            self.process.kill()
            raise AssertionError(f"first line {self.line!r}, stderr {self.process.stderr.read()!r}")
        self.url = self.line.strip()
        self.port, self.token = int(match[1]), match[2]

    def request(self, method, path, body=None, headers=None, host=None, token=True):
        """The status, headers and body of one request, with the token's header
        X-Fonttab-Token unless token is False, and Host: 127.0.0.1:PORT unless host says
        otherwise (False: none)."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        host = f"127.0.0.1:{self.port}" if host is None else host
        if host is not False:
            connection.putheader("Host", host)
        if token:
            connection.putheader("X-Fonttab-Token", self.token)
        for name, value in (headers or {}).items():
            connection.putheader(name, value)
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        if body is not None:
            connection.putheader("Content-Type", "application/json")
            connection.putheader("Content-Length", str(len(body)))
        try:
            connection.endheaders(body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # answered and closed before the whole body was sent: read that answer
        response = connection.getresponse()
        result = response.status, response.getheaders(), response.read()
        connection.close()
        return result

    def json(self, method, path, body=None):
        status, _, data = self.request(method, path, body)
        return status, json.loads(data)

    def load(self):
        """The status and the answer of loading the font, which holds its revision."""
        return self.json("GET", "/api/font")

    def save(self, font, revision):
        """The status and the answer of saving font over the given revision: the one way
        that the tests save."""
        return self.json("POST", "/api/save", {"font": font, "revision": revision})

    def stop(self, signum=signal.SIGTERM, timeout=10):
        """Sends signum and returns the status and standard error."""
        self.process.send_signal(signum)
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError(f"no exit within {timeout} s of signal {signum}")
        return status, self.process.stderr.read().decode()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
