#!/usr/bin/env python3
"""A throw-away Kerberos realm and an Apache httpd that asks for authentication in front of an
XMLA server, for the authentication tests. Everything runs on 127.0.0.1 from files generated in
a scratch folder, never as a system service.

Started as `auth_front_end.py --backend-port N [--lifetime S]`, it
  - creates the realm QUILLET.TEST with an MIT KDC (`kdb5_util`, `kadmin.local`, `krb5kdc -n`)
    on a free port: the service principal HTTP/localhost in a keytab, a second one,
    HTTP/wrong.localhost, in a keytab of its own, and the user alice with a ticket from `kinit`
    in a credential cache of its own;
  - starts Apache (`apache2 -DFOREGROUND` with a generated configuration and ServerRoot) on a free
    port with mod_auth_gssapi and mod_proxy_http, forwarding to http://127.0.0.1:N:
      /negotiate/...        SPNEGO (Kerberos) against HTTP/localhost
      /wrong-principal/...  SPNEGO against HTTP/wrong.localhost only, so every ticket for
                            HTTP/localhost is refused
      /basic/...            Basic with alice's password, checked by Apache itself
    and, on three more ports, a forward proxy (ProxyRequests On) open to all, one that asks for
    alice's password as proxy authorisation (407), and one that asks for her Kerberos ticket;
  - prints one fact a line and then END:
      PORT <apache port>
      KRB5_CONFIG <krb5.conf of the realm>
      KRB5CCNAME <alice's credential cache, FILE:...>
      EMPTY_CCACHE <a credential cache without any ticket, FILE:...>
      USER alice
      PASSWORD <alice's password, made up at start>
      PROXY_PORT <the open forward proxy>
      AUTH_PROXY_PORT <the forward proxy that asks for a password>
      NEGOTIATE_PROXY_PORT <the forward proxy that asks for a Kerberos ticket (HTTP/localhost)>
      ACCESS_LOG <Apache's access log: client address, client port, user, status, request line>
      END
It stops Apache and the KDC and removes the scratch folder on SIGTERM, when its parent ends, or
after --lifetime seconds. A missing program ends it at once with exit status 3 and a line
"MISSING <program>" on standard output, so a test can report itself skipped with the reason.
"""

import argparse
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

REALM = "QUILLET.TEST"
USER = "alice"
SERVICE = "HTTP/localhost"
WRONG_SERVICE = "HTTP/wrong.localhost"
APACHE_MODULES = "/usr/lib/apache2/modules"
PROGRAMS = ["kdb5_util", "kadmin.local", "krb5kdc", "kinit", "apache2", "htpasswd"]
START_SECONDS = 20


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def find_program(name):
    for folder in os.environ.get("PATH", "").split(os.pathsep) + ["/usr/sbin", "/sbin"]:
        candidate = os.path.join(folder, name)
        if os.access(candidate, os.X_OK):
            return candidate
    return None


def write(path, text, mode=0o644):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


class FrontEnd:
    def __init__(self, backend_port):
        self.backend_port = backend_port
        # Apache's children run as nobody: the folder and what Apache reads must be readable
        # by that user, wherever the build folder lies.
        self.root = tempfile.mkdtemp(prefix="quillet-auth-")
        os.chmod(self.root, 0o755)
        self.processes = []
        self.password = secrets.token_hex(12)
        self.env = dict(os.environ)
        self.env.update({
            "KRB5_CONFIG": self.path("krb5.conf"),
            "KRB5_KDC_PROFILE": self.path("kdc.conf"),
            "KRB5CCNAME": "FILE:" + self.path("alice.ccache"),
            "KRB5_TRACE": self.path("krb5.trace"),
        })

    def path(self, name):
        return os.path.join(self.root, name)

    def run(self, argv, stdin_text=None):
        subprocess.run(argv, env=self.env, input=stdin_text, text=True, check=True, timeout=START_SECONDS,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def start_realm(self):
        kdc_port = free_port()
        write(self.path("krb5.conf"), f"""[libdefaults]
  default_realm = {REALM}
  dns_lookup_realm = false
  dns_lookup_kdc = false
  dns_canonicalize_hostname = false
  rdns = false
  udp_preference_limit = 1
[realms]
  {REALM} = {{
    kdc = 127.0.0.1:{kdc_port}
  }}
[domain_realm]
  localhost = {REALM}
  .localhost = {REALM}
""")
        write(self.path("kdc.conf"), f"""[kdcdefaults]
  kdc_listen = 127.0.0.1:{kdc_port}
  kdc_tcp_listen = 127.0.0.1:{kdc_port}
[realms]
  {REALM} = {{
    database_name = {self.path("principal")}
    key_stash_file = {self.path("stash")}
    acl_file = {self.path("kadm5.acl")}
    max_life = 1h
  }}
[logging]
  kdc = FILE:{self.path("kdc.log")}
""")
        write(self.path("kadm5.acl"), "")
        self.run(["kdb5_util", "create", "-s", "-r", REALM, "-P", secrets.token_hex(16)])
        for principal, keytab in ((SERVICE, "http.keytab"), (WRONG_SERVICE, "wrong.keytab")):
            self.run(["kadmin.local", "-r", REALM, "-q", f"addprinc -randkey {principal}"])
            self.run(["kadmin.local", "-r", REALM, "-q", f"ktadd -k {self.path(keytab)} {principal}"])
            os.chmod(self.path(keytab), 0o644)
        self.run(["kadmin.local", "-r", REALM, "-q", f"addprinc -pw {self.password} {USER}"])
        self.processes.append(subprocess.Popen(["krb5kdc", "-n", "-r", REALM], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + START_SECONDS
        while True:
            try:
                self.run(["kinit", USER], stdin_text=self.password + "\n")
                break
            except subprocess.CalledProcessError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)

    def start_apache(self):
        port, proxy_port, auth_proxy_port, negotiate_proxy_port = free_port(), free_port(), free_port(), free_port()
        self.run(["htpasswd", "-b", "-c", self.path("basic.passwd"), USER, self.password])
        os.chmod(self.path("basic.passwd"), 0o644)
        backend = f"http://127.0.0.1:{self.backend_port}/"
        modules = ["mpm_event", "authn_core", "authz_core", "authz_user", "authn_file", "auth_basic",
                   "auth_gssapi", "proxy", "proxy_http"]
        loads = "".join(f"LoadModule {m}_module {APACHE_MODULES}/mod_{m}.so\n" for m in modules)

        def negotiate(location, keytab):
            return f"""<Location /{location}/>
  AuthType GSSAPI
  AuthName "Quillet test realm"
  GssapiCredStore keytab:{self.path(keytab)}
  GssapiAllowedMech krb5
  GssapiBasicAuth Off
  Require valid-user
  ProxyPass {backend}
</Location>
"""
        write(self.path("httpd.conf"), f"""ServerRoot "{self.root}"
ServerName localhost
Listen 127.0.0.1:{port}
Listen 127.0.0.1:{proxy_port}
Listen 127.0.0.1:{auth_proxy_port}
Listen 127.0.0.1:{negotiate_proxy_port}
PidFile {self.path("httpd.pid")}
ErrorLog {self.path("error.log")}
LogLevel warn
LogFormat "%h %{{remote}}p %u %s \\"%r\\"" brief
CustomLog {self.path("access.log")} brief
User nobody
Group nogroup
KeepAlive On
MaxKeepAliveRequests 0
StartServers 1
ServerLimit 2
ThreadsPerChild 16
{loads}
{negotiate("negotiate", "http.keytab")}
{negotiate("wrong-principal", "wrong.keytab")}
<Location /basic/>
  AuthType Basic
  AuthName "Quillet test realm"
  AuthBasicProvider file
  AuthUserFile {self.path("basic.passwd")}
  Require valid-user
  ProxyPass {backend}
</Location>
<VirtualHost 127.0.0.1:{proxy_port}>
  ProxyRequests On
  ProxyVia On
  <Proxy "*">
    Require all granted
  </Proxy>
</VirtualHost>
<VirtualHost 127.0.0.1:{auth_proxy_port}>
  ProxyRequests On
  ProxyVia On
  <Proxy "*">
    AuthType Basic
    AuthName "Quillet test proxy"
    AuthBasicProvider file
    AuthUserFile {self.path("basic.passwd")}
    Require valid-user
  </Proxy>
</VirtualHost>
<VirtualHost 127.0.0.1:{negotiate_proxy_port}>
  ProxyRequests On
  ProxyVia On
  <Proxy "*">
    AuthType GSSAPI
    AuthName "Quillet test proxy"
    GssapiCredStore keytab:{self.path("http.keytab")}
    GssapiAllowedMech krb5
    Require valid-user
  </Proxy>
</VirtualHost>
""")
        env = dict(self.env)
        env["KRB5_KTNAME"] = self.path("http.keytab")
        self.processes.append(subprocess.Popen(["apache2", "-f", self.path("httpd.conf"), "-DFOREGROUND"], env=env,
                                               stdout=subprocess.DEVNULL, stderr=open(self.path("apache.out"), "w")))
        deadline = time.monotonic() + START_SECONDS
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                return port, proxy_port, auth_proxy_port, negotiate_proxy_port
            except OSError:
                if self.processes[-1].poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("apache2 did not start: " + open(self.path("apache.out")).read())
                time.sleep(0.05)

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--backend-port", type=int, required=True)
    parser.add_argument("--lifetime", type=float, default=300.0)
    args = parser.parse_args()
    for program in PROGRAMS:
        if find_program(program) is None:
            print("MISSING " + program, flush=True)
            return 3
    os.environ["PATH"] = os.environ.get("PATH", "") + os.pathsep + "/usr/sbin" + os.pathsep + "/sbin"

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    signal.signal(signal.SIGINT, lambda *_: stopping.append(True))
    parent = os.getppid()
    front = FrontEnd(args.backend_port)
    try:
        front.start_realm()
        port, proxy_port, auth_proxy_port, negotiate_proxy_port = front.start_apache()
        empty = front.path("empty.ccache")
        print(f"PORT {port}\nKRB5_CONFIG {front.path('krb5.conf')}\nKRB5CCNAME FILE:{front.path('alice.ccache')}\n"
              f"EMPTY_CCACHE FILE:{empty}\nUSER {USER}\nPASSWORD {front.password}\n"
              f"PROXY_PORT {proxy_port}\nAUTH_PROXY_PORT {auth_proxy_port}\nNEGOTIATE_PROXY_PORT {negotiate_proxy_port}\n"
              f"ACCESS_LOG {front.path('access.log')}\nEND", flush=True)
        deadline = time.monotonic() + args.lifetime
        while not stopping and os.getppid() == parent and time.monotonic() < deadline:
            time.sleep(0.2)
    except (subprocess.CalledProcessError, RuntimeError, subprocess.TimeoutExpired) as error:
        detail = getattr(error, "stderr", None) or ""
        print(f"FAILED {error} {detail}".replace("\n", " "), flush=True)
        return 1
    finally:
        front.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
