"""What the test programs that run Orvella as a child process share: a
local HTTP server on a free port, the child's environment and a folder of
its own for each test."""

import os
import tempfile
import threading
from http.server import ThreadingHTTPServer


class TLocalServer:
    """Handler served on 127.0.0.1 at a free port from a background thread."""

    def __init__(self, Handler):
        self.Server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.Server.daemon_threads = True
        self.Base = f"http://127.0.0.1:{self.Server.server_port}"
        threading.Thread(target=self.Server.serve_forever, daemon=True).start()

    def Stop(self):
        self.Server.shutdown()
        self.Server.server_close()


def ChildEnvironment(Locale="C.UTF-8"):
    """This environment without proxies and with one locale for everything."""
    Environment = {Key: Value for Key, Value in os.environ.items()
                   if not Key.lower().endswith("_proxy") and not Key.startswith("LC_")}
    Environment["LC_ALL"] = Locale
    Environment.pop("LANG", None)
    return Environment


def TemporaryFolder(Case, Prefix):
    """A fresh folder removed when the test Case ends; returns its path."""
    Folder = tempfile.TemporaryDirectory(prefix=Prefix)
    Case.addCleanup(Folder.cleanup)
    return Folder.name
