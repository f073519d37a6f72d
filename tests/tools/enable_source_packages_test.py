#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""tools/enable_source_packages.sh on fake apt folders (BLOCKYARD_APT_ROOT), one case a row:
what the machine's apt holds, and the deb-src entry the script must write (None: nothing)."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                      "enable_source_packages.sh")
KEYRING = "/usr/share/keyrings/debian-archive-keyring.gpg"
DEBIAN_SOURCES = f"""Types: deb
URIs: http://mirror.example.net/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: {KEYRING}
"""
BROWSER = """Types: deb
URIs: https://repo.browser.example.com/deb
Suites: stable bookworm
Components: main
Signed-By: /usr/share/keyrings/browser.gpg
"""


def twin(uri, components="main", signed=KEYRING):
    return ("# Added by Blockyard (tools/enable_source_packages.sh) for apt-get source.\n"
            f"Types: deb-src\nURIs: {uri}\nSuites: bookworm\nComponents: {components}\n"
            f"Signed-By: {signed}\n")


# name, files under etc/apt, the written sources.list.d/blockyard-src.sources (None: none)
CASES = [
    ("one-line sources.list alone",
     {"sources.list": "deb http://deb.debian.org/debian bookworm main\n"
                      "deb http://security.debian.org/debian-security bookworm-security main\n"},
     twin("http://deb.debian.org/debian")),
    ("one-line with options and a comment",
     {"sources.list": "# deb-src http://old.example/debian bookworm main\n"
                      "deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]"
                      " http://ftp.example.org/debian/ bookworm main non-free-firmware\n"},
     twin("http://ftp.example.org/debian/", "main non-free-firmware")),
    ("deb822 debian.sources",
     {"sources.list.d/debian.sources": DEBIAN_SOURCES},
     twin("http://mirror.example.net/debian", "main contrib")),
    ("a third-party file sorts first",
     {"sources.list.d/a-browser.sources": BROWSER,
      "sources.list.d/debian.sources": DEBIAN_SOURCES},
     twin("http://mirror.example.net/debian", "main contrib")),
    ("a third-party one-line file sorts first, Debian in sources.list",
     {"sources.list.d/0-vendor.list":
          "deb [signed-by=/usr/share/keyrings/vendor.gpg] https://vendor.example/apt bookworm main\n",
      "sources.list": "deb http://deb.debian.org/debian bookworm main\n"},
     twin("http://deb.debian.org/debian")),
    ("deb-src already in deb822 Types",
     {"sources.list.d/debian.sources": DEBIAN_SOURCES.replace("Types: deb", "Types: deb deb-src")},
     None),
    ("deb-src already as a one-line entry",
     {"sources.list": "deb http://deb.debian.org/debian bookworm main\n"
                      "deb-src http://deb.debian.org/debian bookworm main\n"},
     None),
    ("a disabled deb-src stanza does not count",
     {"sources.list.d/debian.sources": DEBIAN_SOURCES + "\nTypes: deb-src\n"
      "URIs: http://mirror.example.net/debian\nSuites: bookworm\nComponents: main\nEnabled: no\n"},
     twin("http://mirror.example.net/debian", "main contrib")),
    ("deb-src of another suite does not count",
     {"sources.list": "deb http://deb.debian.org/debian bookworm main\n"
                      "deb-src http://deb.debian.org/debian trixie main\n"},
     twin("http://deb.debian.org/debian")),
    ("no entry at all: Debian's own mirror",
     {},
     twin("http://deb.debian.org/debian")),
]


class EnableSourcePackagesTest(unittest.TestCase):
    def run_script(self, root):
        env = dict(os.environ, BLOCKYARD_APT_ROOT=root)
        return subprocess.run(["bash", SCRIPT], env=env, capture_output=True, text=True,
                              timeout=60)

    def snapshot(self, root):
        files = {}
        for folder, _, names in os.walk(root):
            for n in names:
                path = os.path.join(folder, n)
                with open(path, encoding="utf-8") as f:
                    files[os.path.relpath(path, root)] = f.read()
        return files

    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, "etc", "apt", "sources.list.d"))
                with open(os.path.join(root, "etc", "os-release"), "w", encoding="utf-8") as f:
                    f.write('ID=debian\nVERSION_CODENAME=bookworm\n')
                for rel, text in files.items():
                    with open(os.path.join(root, "etc", "apt", rel), "w", encoding="utf-8") as f:
                        f.write(text)
                before = self.snapshot(root)
                first = self.run_script(root)
                self.assertEqual(first.returncode, 0, first.stderr)
                after = self.snapshot(root)
                written = "etc/apt/sources.list.d/blockyard-src.sources"
                if expected is None:
                    self.assertEqual(after, before)
                    self.assertEqual(first.stdout, "")
                    continue
                self.assertEqual(after.pop(written, None), expected)
                self.assertEqual(after, before, "only the new file is written")
                # It says where it writes before it does.
                self.assertIn(written.removeprefix("etc/apt/"), first.stdout)
                # A second run finds its own entry and writes nothing.
                second = self.run_script(root)
                self.assertEqual((second.returncode, second.stdout), (0, ""), second.stderr)
                self.assertEqual(self.snapshot(root)[written], expected)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
