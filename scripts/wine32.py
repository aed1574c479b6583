#!/usr/bin/env python3
"""32-bit Wine in an i386 Debian chroot, its i386 code run by qemu-i386.

The kernel here runs no 32-bit code itself. qemu-i386 is registered with a binfmt_misc of
our own: since Linux 6.7 each user namespace may mount its own instance, so the host's
registration (the i386 Linux tier's qemu) is left as it is. The namespace maps user and
group ids 0-65535 to themselves, so that the chroot's files keep their owners.

  wine32.py check                 tells whether this machine can run a session, and if not why
  wine32.py shell -- COMMAND...   runs COMMAND as root in the chroot (scripts/setup-win32.sh)
  wine32.py start WORK UID        starts a session for the folder WORK: programs run as UID
  wine32.py run WORK PROGRAM.exe [ARGUMENTS...]
                                  runs PROGRAM.exe in WORK's session with this process's
                                  standard streams and working folder, and exits with its status
  wine32.py stop WORK             ends the session, its Wine processes with it

A session keeps one Wine server and Wine's services running for many short programs. Its
server runs as root in the namespace and takes requests on WORK/.wine32/socket: the command
line, the working folder, the environment and the three standard streams (passed as file
descriptors). Each program runs as the unprivileged UID. WORK (bound into the chroot at the
same path) and the X socket folder are all the chroot sees of the host. The chroot has one
Wine prefix, so it serves one session at a time: sessions of two checkouts at once would share
its Wine server, and the first to stop would end it.
"""
import ctypes
import json
import os
import select
import signal
import socket
import struct
import subprocess
import sys
import time
from pathlib import Path

CACHE = Path(os.environ.get("TESSARIN_WIN32_CACHE", "/var/cache/tessarin/win32"))
ROOT = CACHE / "root"
QEMU = CACHE / "qemu-i386"
USER_HOME = "/home/wine"
# The host's variables that the chroot sets itself, or that mean nothing inside it.
OWN_VARIABLES = {"PATH", "HOME", "USER", "LOGNAME", "SHELL", "TMPDIR", "WINEPREFIX", "WINEARCH",
                 "WINESERVER", "WINELOADER", "WINEDLLPATH", "XAUTHORITY"}
CLONE_NEWNS = 0x00020000
CLONE_NEWUSER = 0x10000000
IDS_MAPPED = 65536


class Refused(Exception):
    """The machine does not allow what a session needs; the message says what."""


def fail(message):
    print(f"wine32: {message}", file=sys.stderr)
    sys.exit(1)


# ----- the namespace -----

def check_machine(with_wine=True):
    release = os.uname().release.split(".")
    if tuple(int("".join(c for c in part if c.isdigit()) or 0) for part in release[:2]) < (6, 7):
        raise Refused(f"the kernel {os.uname().release} is older than 6.7: a user namespace has "
                      "no binfmt_misc of its own there")
    if os.geteuid() != 0:
        raise Refused("a session is started as root (it maps the chroot's users into a namespace)")
    limit = Path("/proc/sys/user/max_user_namespaces")
    if limit.exists() and limit.read_text().strip() == "0":
        raise Refused("user namespaces are disabled here (user.max_user_namespaces is 0)")
    if not QEMU.exists():
        raise Refused(f"no qemu-i386 at {QEMU}: run scripts/setup-win32.sh first")
    if with_wine and not (ROOT / "usr/bin/wine").exists():
        raise Refused(f"no chroot with Wine at {ROOT}: run scripts/setup-win32.sh first")


def run_quietly(*command):
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise Refused(f"{' '.join(command)}: {result.stderr.strip() or 'failed'}")


def enter_namespace():
    """Forks; the child returns in a new user and mount namespace as its root, the parent
    returns the child's pid once the ids are mapped. Only a process outside the namespace may
    map ids other than its own, so the parent writes the maps."""
    ready_read, ready_write = os.pipe()
    mapped_read, mapped_write = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(ready_read)
        os.close(mapped_write)
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0:
            print(f"wine32: cannot make a user namespace: {os.strerror(ctypes.get_errno())}",
                  file=sys.stderr)
            os._exit(1)
        os.write(ready_write, b"1")
        if os.read(mapped_read, 1) != b"1":
            os._exit(1)
        return 0
    os.close(ready_write)
    os.close(mapped_read)
    if os.read(ready_read, 1) != b"1":
        os.waitpid(pid, 0)
        raise Refused("the kernel refused a user namespace")
    for name in ("uid_map", "gid_map"):
        Path(f"/proc/{pid}/{name}").write_text(f"0 0 {IDS_MAPPED}\n")
    os.write(mapped_write, b"1")
    return pid


def register_qemu():
    """In the new namespace: our own binfmt_misc, with qemu-i386 for i386 programs."""
    run_quietly("mount", "--make-rprivate", "/")
    binfmt = "/proc/sys/fs/binfmt_misc"
    run_quietly("mount", "-t", "binfmt_misc", "binfmt_misc", binfmt)
    # An i386 ELF executable or shared object, whatever its OS/ABI byte; F: the interpreter is
    # opened now, so that it is found from inside the chroot.
    magic = r"\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00"
    mask = r"\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff"
    try:
        Path(binfmt, "register").write_text(f":qemu-i386:M::{magic}:{mask}:{QEMU}:F")
    except OSError as error:
        raise Refused(f"cannot register qemu-i386 with the namespace's binfmt_misc: {error}")


def prepare_namespace(work=None, display=None):
    """In the new namespace: qemu-i386 registered, and the chroot's mounts."""
    register_qemu()
    run_quietly("mount", "--rbind", "/proc", str(ROOT / "proc"))
    run_quietly("mount", "--rbind", "/dev", str(ROOT / "dev"))
    if work is not None:
        inside = ROOT / work.relative_to("/")
        inside.mkdir(parents=True, exist_ok=True)
        run_quietly("mount", "--bind", str(work), str(inside))
    x_sockets = Path("/tmp/.X11-unix")
    if display is not None and x_sockets.is_dir():
        (ROOT / "tmp/.X11-unix").mkdir(parents=True, exist_ok=True)
        run_quietly("mount", "--bind", str(x_sockets), str(ROOT / "tmp/.X11-unix"))


def in_child(body):
    """Runs body() in a new namespace; its exit status, 1 with the reason printed where the
    machine refuses."""
    pid = enter_namespace()
    if pid == 0:
        try:
            body()
        except Refused as error:
            print(f"wine32: {error}", file=sys.stderr)
            os._exit(1)
        os._exit(0)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


def shell(command):
    """Runs a command as root in the chroot (the setup's second stage and its packages)."""
    def body():
        prepare_namespace()
        os.chroot(ROOT)
        os.chdir("/")
        environment = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root",
                       "LANG": "C.UTF-8", "DEBIAN_FRONTEND": "noninteractive",
                       # debootstrap makes no device nodes where it sees a container
                       "container": "lxc"}
        try:
            os.execvpe(command[0], command, environment)
        except OSError as error:
            raise Refused(f"{command[0]}: {error}")
    return in_child(body)


# ----- a session -----

def session_folder(work):
    return work / ".wine32"


def user_environment(display, inherited=None):
    environment = {k: v for k, v in (inherited or {}).items() if k not in OWN_VARIABLES}
    environment.update({
        "PATH": "/usr/bin:/bin", "HOME": USER_HOME, "USER": "wine", "LOGNAME": "wine",
        "WINEPREFIX": f"{USER_HOME}/.wine", "WINEDEBUG": "-all",
        # Mono and Gecko are not used; Wine would offer to download them.
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
    })
    environment.setdefault("LANG", "C.UTF-8")
    if display:
        environment["DISPLAY"] = display
    return environment


def spawn_as_user(uid, argv, cwd, environment, fds):
    """Starts argv in the chroot as uid with the given standard streams; returns its pid."""
    pid = os.fork()
    if pid == 0:
        try:
            os.chroot(ROOT)
            os.setgroups([])
            os.setgid(uid)
            os.setuid(uid)
            os.chdir(cwd)
            for target, fd in enumerate(fds):
                os.dup2(fd, target)
            os.closerange(3, os.sysconf("SC_OPEN_MAX"))
            signal.signal(signal.SIGTERM, signal.SIG_DFL)
            signal.signal(signal.SIGCHLD, signal.SIG_DFL)
            os.execvpe(argv[0], argv, environment)
        except OSError as error:
            os.write(2, f"wine32: cannot start {argv[0]} in {cwd}: {error}\n".encode())
        os._exit(127)
    return pid


def run_quiet_as_user(uid, display, *argv):
    with open(os.devnull, "r+b") as null:
        pid = spawn_as_user(uid, list(argv), "/", user_environment(display), [null.fileno()] * 3)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


def receive_request(connection):
    """The client's message: a length, the JSON request, and its three streams."""
    header, fds, _, _ = socket.recv_fds(connection, 4, 3)
    if len(header) != 4 or len(fds) != 3:
        raise OSError("a request without its streams")
    (length,) = struct.unpack("!I", header)
    body = b""
    while len(body) < length:
        chunk = connection.recv(length - len(body))
        if not chunk:
            raise OSError("a request cut short")
        body += chunk
    return json.loads(body), fds


def serve_one(connection, uid, display):
    """Runs one program for a client and sends back its exit status. The program is killed
    when the client goes away first (a test's time limit)."""
    request, fds = receive_request(connection)
    pid = spawn_as_user(uid, ["wine", *request["argv"]], request["cwd"],
                        user_environment(display, request["environment"]), fds)
    for fd in fds:
        os.close(fd)
    ended = os.pidfd_open(pid)
    while True:
        readable, _, _ = select.select([ended, connection], [], [])
        if ended in readable:
            _, status = os.waitpid(pid, 0)
            connection.sendall(struct.pack("!i", os.waitstatus_to_exitcode(status)))
            return
        if not connection.recv(1):
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            return


def serve(work, uid, display, ready_write):
    folder = session_folder(work)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    path = folder / "socket"
    path.unlink(missing_ok=True)
    listener.bind(str(path))
    os.chmod(path, 0o666)
    listener.listen(16)
    # One Wine server for the whole session, and Wine's services started now: started by a
    # test's program, they would keep its output open to the end.
    run_quiet_as_user(uid, display, "wineserver", "-p")
    run_quiet_as_user(uid, display, "wine", "cmd", "/c", "exit")
    os.write(ready_write, b"1")
    os.close(ready_write)

    def stop(*_):
        run_quiet_as_user(uid, display, "wineserver", "-k")
        path.unlink(missing_ok=True)
        os._exit(0)
    signal.signal(signal.SIGTERM, stop)
    # Each request is served by a process of its own; they are reaped as they end.
    signal.signal(signal.SIGCHLD, lambda *_: reap())
    while True:
        try:
            connection, _ = listener.accept()
        except InterruptedError:
            continue
        if os.fork() == 0:
            signal.signal(signal.SIGCHLD, signal.SIG_DFL)
            signal.signal(signal.SIGTERM, signal.SIG_DFL)
            listener.close()
            try:
                serve_one(connection, uid, display)
            except OSError as error:
                print(f"wine32: a request failed: {error}", file=sys.stderr)
            os._exit(0)
        connection.close()


def reap():
    try:
        while os.waitpid(-1, os.WNOHANG)[0] > 0:
            pass
    except ChildProcessError:
        pass


def start(work, uid):
    check_machine()
    folder = session_folder(work)
    folder.mkdir(parents=True, exist_ok=True)
    if (folder / "pid").exists():
        stop(work)
    display = os.environ.get("DISPLAY")
    log = open(folder / "log", "ab")
    ready_read, ready_write = os.pipe()
    pid = enter_namespace()
    if pid == 0:
        os.close(ready_read)
        os.setsid()
        os.dup2(log.fileno(), 1)
        os.dup2(log.fileno(), 2)
        try:
            prepare_namespace(work, display)
            serve(work, uid, display, ready_write)
        except Exception as error:  # reported in the log; the parent sees the pipe close
            print(f"wine32: {error}", file=sys.stderr)
        os._exit(1)
    os.close(ready_write)
    started = select.select([ready_read], [], [], 300)[0] and os.read(ready_read, 1) == b"1"
    if not started:
        os.kill(pid, signal.SIGKILL)
        log_text = (folder / "log").read_text(errors="replace").strip().splitlines()
        raise Refused("the session did not start: " + (log_text[-1] if log_text else "no reason given"))
    (folder / "pid").write_text(f"{pid}\n")


def stop(work):
    pid_file = session_folder(work) / "pid"
    try:
        pid = int(pid_file.read_text())
    except (OSError, ValueError):
        return
    try:
        os.kill(pid, signal.SIGTERM)
        for _ in range(300):
            os.kill(pid, 0)
            time.sleep(0.1)
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    pid_file.unlink(missing_ok=True)


def run(work, argv):
    """The client: a program of the session, with this process's streams and folder."""
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        connection.connect(str(session_folder(work) / "socket"))
    except OSError as error:
        fail(f"no session for {work} ({error}): start one with scripts/wine32.py start")
    request = json.dumps({"argv": argv, "cwd": os.getcwd(), "environment": dict(os.environ)}).encode()
    socket.send_fds(connection, [struct.pack("!I", len(request))], [0, 1, 2])
    connection.sendall(request)
    status = b""
    while len(status) < 4:
        chunk = connection.recv(4 - len(status))
        if not chunk:
            fail("the session ended while the program ran")
        status += chunk
    (code,) = struct.unpack("!i", status)
    return code if code >= 0 else 128 - code


def main(arguments):
    try:
        if arguments == ["check"]:
            check_machine(with_wine=False)
            return in_child(register_qemu)
        if arguments[:2] == ["shell", "--"] and len(arguments) > 2:
            check_machine(with_wine=False)
            return shell(arguments[2:])
        if arguments[:1] == ["start"] and len(arguments) == 3:
            start(Path(arguments[1]).resolve(), int(arguments[2]))
            return 0
        if arguments[:1] == ["stop"] and len(arguments) == 2:
            stop(Path(arguments[1]).resolve())
            return 0
        if arguments[:1] == ["run"] and len(arguments) >= 3:
            return run(Path(arguments[1]).resolve(), arguments[2:])
    except Refused as error:
        fail(str(error))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
