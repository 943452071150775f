#!/usr/bin/env bash
# The documented install of the quillet package: pip, without the network and without build
# isolation, into a fresh virtual environment that sees the system's packages (numpy, pandas),
# taking the module the build folder holds; the package must then import from the environment,
# with the library beside it, in a folder far from the sources.
#   install_test.sh INTERPRETER SOURCE_DIR BUILD_DIR
# Exit 77 (skipped) when the interpreter cannot make a virtual environment with pip.
set -euo pipefail
interpreter="$1" source="$2" build="$3"
environment="$build/python-install-venv"
rm -rf "$environment"
if ! "$interpreter" -m venv --system-site-packages "$environment" >/dev/null 2>&1 ||
   ! "$environment/bin/python" -m pip --version >/dev/null 2>&1; then
  echo "skipped: $interpreter cannot make a virtual environment with pip (Debian: python3-venv, python3-pip)"
  exit 77
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch" "$environment"' EXIT
cp -r "$source/python" "$scratch/python"
QUILLET_BUILD_DIR="$build" "$environment/bin/python" -m pip install --quiet --no-index --no-build-isolation \
  --no-deps "$scratch/python"
cd "$scratch"
"$environment/bin/python" - "$environment" <<'PY'
import os, sys
import quillet
environment = os.path.realpath(sys.argv[1])
where = os.path.realpath(quillet.__file__)
assert where.startswith(environment), where
package = os.path.dirname(where)
assert os.path.exists(os.path.join(package, "__init__.pyi"))
# The library travels with the module, which finds it beside itself.
assert any(name.startswith("libquillet.so.") for name in os.listdir(package)), os.listdir(package)
try:
    quillet.connect("http://127.0.0.1:9/xmla", retries=0)
except quillet.ConnectionError as error:
    print("installed in", package, "and raising", type(error).__name__)
PY
