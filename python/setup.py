"""Builds and installs the quillet package: the extension and the library it links are built by
the project's CMake tree (the folder above this one) for the interpreter that runs this build,
and laid into the package beside its Python modules.

    pip install --no-build-isolation ./python      (from the repository, without the network)

QUILLET_BUILD_DIR names a CMake build folder that already holds the package for this
interpreter (build/python/quillet), which is then taken as it is.
"""

import glob
import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.environ.get("QUILLET_BUILD_DIR")
        if not build:
            build = os.path.join(os.path.abspath(self.build_temp), "cmake")
            subprocess.check_call(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                                   "-DQUILLET_TESTS=OFF", "-DQUILLET_BENCHMARKS=OFF",
                                   "-DQUILLET_PYTHON_INTERPRETER=" + sys.executable])
            subprocess.check_call(["cmake", "--build", build, "--target", "quillet_python", "-j",
                                   str(os.cpu_count() or 2)])
        built = os.path.join(build, "python", "quillet", os.path.basename(self.get_ext_filename(ext.name)))
        if not os.path.exists(built):
            raise RuntimeError("no %s: the CMake build has no Python module for %s" % (built, sys.executable))
        target = os.path.dirname(self.get_ext_fullpath(ext.name))
        os.makedirs(target, exist_ok=True)
        shutil.copy2(built, self.get_ext_fullpath(ext.name))
        # The module finds the library beside itself; the library's own name is its soname.
        for library in glob.glob(os.path.join(build, "libquillet.so.*")):
            if os.path.islink(library):
                shutil.copy2(os.path.realpath(library), os.path.join(target, os.path.basename(library)))


setup(
    name="quillet",
    version="0.1.0",
    description="XML for Analysis (XMLA) client for OLAP servers, with answers as pandas DataFrames",
    packages=["quillet"],
    package_data={"quillet": ["*.pyi", "py.typed", "libquillet.so.*"]},
    ext_modules=[Extension("quillet._native", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.8",
)
