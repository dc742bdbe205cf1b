#!/usr/bin/env python3
"""zylhost lists a table of awkward names in every output mode, and each listing, read back
by the rules its help gives, yields the very bytes of the names on disk:

  -0        each name's bytes, NUL-ended
  --json    a string (its UTF-8 is the bytes) or {"bytes": BASE64}
  text      quoted as a POSIX shell reads it back: bash turns each line into the bytes
            (in a pipe, and on a terminal under script)
  -N        the bytes as they are, a line each (only names without a line break)

  NamesRoundTrip.py ZYLHOST SCRATCH [EMULATOR...]

Windows (under an emulator) holds no control characters, "\\" or bytes that are no UTF-8
in a name, so its table has the others only.
"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys

tool, scratch, emulator = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
windows = bool(emulator)

# (bytes of the name, whether it is a directory)
common = [
    (b"-dash", False),
    (b" lead", False),
    (b"\xc3\xa9", False),  # é
    (b"l" * 255, False),  # the longest name a file system here takes
    (b"it's", False),
    (b"$HOME*", False),
    (b"d ir", True),
    (b"plain", True),
]
posix_only = [
    (b"trail ", False),  # Windows drops blanks at a name's end
    (b"a\nb", False),
    (b"t\tx", False),
    (b"e\x1bz", False),
    (b"a\\b", False),  # a real "\" inside a name
    (b"a\\nb", False),  # "\" and "n", never the same as the newline above
    (b"\xff\xfe", False),  # no UTF-8
    (b"\xed\xb3\x9c", False),  # U+DC5C's UTF-8 form: the stand-in unit's bytes, no UTF-8
    (b"new\nline", True),
]
table = common + ([] if windows else posix_only)

shutil.rmtree(scratch, ignore_errors=True)
listed = os.path.join(scratch, "names").encode()
os.makedirs(listed)
os.makedirs(os.path.join(scratch, "beside").encode())
with open(os.path.join(scratch, "beside", "sentinel"), "w") as sentinel:
    sentinel.write("stays")
for name, directory in table:
    path = os.path.join(listed, name)
    if directory:
        os.mkdir(path)
    else:
        open(path, "wb").close()

failures = []


def check(mode, got, expected):
    if sorted(got) != sorted(expected):
        failures.append(
            "%s:\n  missing %r\n  extra   %r"
            % (mode, sorted(set(expected) - set(got)), sorted(set(got) - set(expected)))
        )


def run(*arguments):
    result = subprocess.run(
        emulator + [tool] + list(arguments), cwd=scratch, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE)
    if result.returncode != 0:
        failures.append("zylhost %s: exit %d\n%s" % (" ".join(arguments), result.returncode,
                                                     result.stderr.decode(errors="replace")))
    # A Windows console ends its lines with CR LF; no name here holds a CR.
    return result.stdout.replace(b"\r\n", b"\n")


def shell_words(lines):
    """Each line as bash reads it: the bytes of the one word it quotes."""
    words = []
    for line in lines:
        result = subprocess.run(["bash", "-c", b"printf %s " + line], stdout=subprocess.PIPE)
        words.append(result.stdout)
    return words


with_suffix = [name + (b"/" if directory else b"") for name, directory in table]
dots = [b"./", b"../"]

# -0: each name's bytes with "/" after a directory, "." and ".." left out.
check("-0", run("ls", "-0", "names").split(b"\0")[:-1], with_suffix)

# --json: a string is the name's UTF-8, {"bytes": ...} its bytes.
document = json.loads(run("ls", "--json", "names"))
from_json = []
for entry in document["entries"]:
    name = entry["name"]
    raw = name.encode("utf-8") if isinstance(name, str) else base64.b64decode(name["bytes"])
    from_json.append(raw + (b"/" if entry["type"] == "directory" else b""))
check("--json", from_json, with_suffix)
for entry in document["entries"]:
    if not isinstance(entry["name"], str) and set(entry["name"]) != {"bytes"}:
        failures.append("--json: a name object holds more than its bytes: %r" % entry)

# Text in a pipe: one quoted name a line, "/" after the quotes of a directory.
piped = run("ls", "names").split(b"\n")[:-1]
check("text in a pipe", shell_words(piped), with_suffix + dots)
for name, line in [(b"plain", b"plain/"), (b"-dash", b"-dash"), (b"d ir", b"'d ir'/")]:
    if line not in piped:
        failures.append("text in a pipe: %r is not shown as %r" % (name, line))

# -N in a pipe: the bytes as they are, which a line break would split.
literal = run("ls", "-N", "names").split(b"\n")[:-1]
check("-N in a pipe", [line for line in literal if line],
      [part for name in with_suffix + dots for part in name.split(b"\n")])

# Text on a terminal: the same quoting. script gives the tool a pseudo-terminal; the
# console of wine writes cursor sequences of its own around the text, never in a name.
script = shutil.which("script")
if script:
    command = " ".join("'%s'" % part for part in emulator + [tool, "ls", "names"])
    result = subprocess.run([script, "-qec", command, "/dev/null"], cwd=scratch,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    shown = re.sub(rb"\x1b\[[?0-9;]*[a-zA-Z]|\x1b\][^\x07]*\x07", b"", result.stdout)
    lines = [line for line in shown.replace(b"\r", b"").split(b"\n") if line]
    if windows:
        # wine's console redraws what it is given: a run of blanks as a cursor move, lines
        # wrapped at its width, text beyond ASCII in its own code page. What it keeps
        # whole are short ASCII names without blanks; the pipe above has every name.
        kept = [name for name in with_suffix + dots
                if len(name) < 60 and b" " not in name and name.isascii()]
        words = shell_words(lines)
        check("text on wine's console", [word for word in words if word in kept], kept)
    else:
        check("text on a terminal", shell_words(lines), with_suffix + dots)
    if not windows:
        # -N on a terminal: a control character shows as "?", as coreutils ls -N shows it.
        command = " ".join("'%s'" % part for part in [tool, "ls", "-N", "names"])
        result = subprocess.run([script, "-qec", command, "/dev/null"], cwd=scratch,
                                stdout=subprocess.PIPE)
        shown = result.stdout.replace(b"\r", b"").split(b"\n")
        if b"a?b" not in shown or b"\xff\xfe" in result.stdout:
            failures.append("-N on a terminal shows %r" % shown)
else:
    print("no script (util-linux): text on a terminal not checked")

with open(os.path.join(scratch, "beside", "sentinel")) as sentinel:
    if sentinel.read() != "stays":
        failures.append("the sentinel beside the names changed")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("names: %d names round-trip in -0, --json, text in a pipe and on a terminal, -N"
      % len(table))
