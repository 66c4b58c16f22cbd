"""Builds the compiled part of the quarzel package with CMake (target quarzel_python).

Needs CMake, Ninja or Make, a C++20 compiler and the development packages the project's
scripts/install-deps.sh installs (nlohmann-json, pybind11). Run through pip: pip install .
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        import pybind11

        build_dir = Path(self.build_temp).resolve() / "cmake"
        build_dir.mkdir(parents=True, exist_ok=True)
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        configure = ["cmake", "-S", str(ROOT), "-B", str(build_dir), *generator,
                     "-DCMAKE_BUILD_TYPE=Release", "-DQUARZEL_BUILD_PYTHON=ON",
                     "-DQUARZEL_BUILD_TESTS=OFF", "-DQUARZEL_BUILD_GUI=OFF", "-DQUARZEL_BUILD_BENCH=OFF",
                     f"-DPython_EXECUTABLE={sys.executable}", f"-Dpybind11_DIR={pybind11.get_cmake_dir()}"]
        if shutil.which("ccache"):
            configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "quarzel_python", "-j", jobs], check=True)
        built = next((build_dir / "python" / "quarzel").glob("_quarzel*.so"))
        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built, target)


setup(ext_modules=[CMakeExtension("quarzel._quarzel")], cmdclass={"build_ext": CMakeBuild})
