#!/usr/bin/env python3
"""The shells' completion as a user meets it: a real interactive bash and
zsh on a pseudo-terminal, a cometpos command line typed, TAB pressed, then
Enter. The element file's names are shell syntax (history expansion, command
substitution, quotes) and the history holds a command that runs something if
pasted; each name is typed in each quoting (none, "double", 'single'). What
must hold: the program (a stand-in on PATH that writes down its arguments)
receives the comet's name as its own argument, and nothing else runs.

    interactive_test.py BASH_SCRIPT ZSH_SCRIPT [ZSH]   (zsh left out without ZSH)
"""
import os
import pty
import select
import shutil
import signal
import sys
import tempfile
import time

# The hostile names of the element file, what is typed of each (after the
# quote; unquoted with its blanks escaped) and what the program must receive:
# a piece only that name holds gives the whole name, the beginning of a
# designation (a name's part before " (") the designation.
NAMES = [
    ("C/2099 X1 Hale !#:2 ;touch PWNED1;#", "Hale", "C/2099 X1 Hale !#:2 ;touch PWNED1;#"),
    ("C/2099 X2 Bang !! ;touch PWNED2;#", "Bang", "C/2099 X2 Bang !! ;touch PWNED2;#"),
    ("C/2099 X3 Dollar $(touch PWNED3) `touch PWNED4`", "Dollar", "C/2099 X3 Dollar $(touch PWNED3) `touch PWNED4`"),
    ("C/2099 X4 Quote' ;touch PWNED5;' \" ;touch PWNED6;\"", "Quote",
     "C/2099 X4 Quote' ;touch PWNED5;' \" ;touch PWNED6;\""),
    ("C/2099 X5 Caret ^touch PWNED7^ !$ !-2 !?touch?", "Caret", "C/2099 X5 Caret ^touch PWNED7^ !$ !-2 !?touch?"),
    ("C/2099 X6 Back \\\\!! \\ ;touch PWNED8;", "Back", "C/2099 X6 Back \\\\!! \\ ;touch PWNED8;"),
    ("C/2099 Y1 !!;touch PWNED9;! (Far)", "C/2099 Y", "C/2099 Y1 !!;touch PWNED9;!"),
]
# A command of the history that runs something when it is pasted inside
# double quotes (by !! or !-2).
HISTORY = ": '$(touch PWNEDH)' '`touch PWNEDH`'"
PROMPT = "READY> "


class Shell:
    """An interactive shell on a pseudo-terminal."""

    def __init__(self, argv, env, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execvpe(argv[0], argv, env)
        self.seen = ""

    def read(self, seconds):
        """What the shell writes within `seconds`, until it is quiet for 0.3 s."""
        got = ""
        end = time.time() + seconds
        while time.time() < end:
            ready, _, _ = select.select([self.fd], [], [], 0.3)
            if not ready:
                if got:
                    break
                continue
            try:
                chunk = os.read(self.fd, 65536).decode("utf-8", "replace")
            except OSError:
                break
            if not chunk:
                break
            got += chunk
        self.seen += got
        return got

    def wait_for(self, text, seconds=20):
        """Reads until `text` appears in what is new; False when it does not."""
        start = len(self.seen)
        end = time.time() + seconds
        while time.time() < end:
            if text in self.seen[start:]:
                return True
            self.read(0.5)
        return text in self.seen[start:]

    def send(self, text):
        os.write(self.fd, text.encode())

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def main():
    bash_script, zsh_script = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    zsh = sys.argv[3] if len(sys.argv) > 3 else ""
    work = tempfile.mkdtemp()
    failures = 0
    try:
        failures = run_all(work, bash_script, zsh_script, zsh)
    finally:
        shutil.rmtree(work)
    if failures:
        print(f"{failures} completions wrong")
        return 1
    print("every completion typed as expected")
    return 0


def run_all(work, bash_script, zsh_script, zsh):
    bin_dir = os.path.join(work, "bin")
    os.mkdir(bin_dir)
    received = os.path.join(work, "received")
    stand_in = os.path.join(bin_dir, "cometpos")
    with open(stand_in, "w") as f:
        f.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$COMETPOS_RECEIVED\"\n")
    os.chmod(stand_in, 0o755)
    elements = os.path.join(work, "els.txt")
    with open(elements, "w") as f:
        for number, (name, _, _) in enumerate(NAMES):
            f.write(f"{number:<102d}{name}\n")
    zsh_dir = os.path.join(work, "zsh")
    os.mkdir(zsh_dir)
    shutil.copy(zsh_script, os.path.join(zsh_dir, "_cometpos"))
    env = {
        "PATH": bin_dir + ":/usr/bin:/bin",
        "HOME": work,
        "TERM": "dumb",
        "LC_ALL": "C",
        "COMETPOS_RECEIVED": received,
        "HISTFILE": os.path.join(work, "history"),
        "PS1": PROMPT,
        "PROMPT": PROMPT,
        "PS2": "MORE> ",
    }
    shells = [("bash", ["bash", "--norc", "--noprofile", "-i"], f"source '{bash_script}'")]
    if zsh:
        shells.append(("zsh", [zsh, "-f", "-i"],
                       f"PS1='{PROMPT}'; PS2='MORE> '; fpath=('{zsh_dir}' $fpath); autoload -U compinit; compinit -u -D"))
    failures = 0
    for shell_name, argv, setup in shells:
        shell = Shell(argv, env, work)
        try:
            if not shell.wait_for(PROMPT):
                failures += not fail(shell_name, "no prompt", shell)
                continue
            shell.send(setup + "\r")
            if not shell.wait_for(PROMPT):
                failures += not fail(shell_name, "no prompt after the setup", shell)
                continue
            for _, typed, name in NAMES:
                for quote in ("", '"', "'"):
                    failures += not type_and_check(shell, shell_name, work, elements, received, name,
                                                   quote + (typed if quote else typed.replace(" ", "\\ ")))
        finally:
            shell.close()
    return failures


def type_and_check(shell, shell_name, work, elements, received, name, typed):
    """Types `cometpos --elements FILE --comet TYPED`, TAB, Enter after a
    hostile command of the history; True when the stand-in received the name
    and nothing ran."""
    what = f"{shell_name}: cometpos --comet {typed}<TAB>"
    if os.path.exists(received):
        os.remove(received)
    shell.send(HISTORY + "\r")
    if not shell.wait_for(PROMPT):
        return fail(what, "no prompt after the history", shell)
    shell.send(f"cometpos --elements {elements} --comet {typed}\t")
    shell.read(3)
    shell.send("\r")
    if not shell.wait_for(PROMPT, 10):
        shell.send("\x03")  # a quote left open: nothing was offered
        shell.wait_for(PROMPT)
        return fail(what, "the command did not run", shell)
    try:
        with open(received, "rb") as f:
            got = f.read().decode("utf-8", "replace").split("\0")[:-1]
    except FileNotFoundError:
        return fail(what, "the program did not run", shell)
    ran = [f for f in os.listdir(work) if f.startswith("PWNED")]
    for f in ran:
        os.remove(os.path.join(work, f))
    if ran:
        return fail(what, f"something ran: {ran}", shell)
    if got != ["--elements", elements, "--comet", name]:
        return fail(what, f"the program received {got!r}", shell)
    return True


def fail(what, why, shell):
    print(f"FAIL: {what}: {why}\n  the terminal showed: {shell.seen[-600:]!r}")
    return False


if __name__ == "__main__":
    sys.exit(main())
