#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Real-input tests: the application under Xvfb, driven by xdotool with real key and mouse
events through the X server, each case from a fresh portable application folder, the results
read from the register's SQLite file and the files written.

    run.py BIN_DIR [--size 1366x768] [CASE...]

BIN_DIR is the build's application folder (build/bin). Without Xvfb or xdotool every case is
skipped, with a message; the exit status is then 0."""

import argparse
import os
import shutil
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from realinput import App, Display, Failure  # noqa: E402
import cases  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--size", default="1366x768")
    parser.add_argument("--locale", default="es_ES.UTF-8", help="the user's locale (LC_ALL)")
    parser.add_argument("--keep", action="store_true", help="keep each case's folder")
    parser.add_argument("cases", nargs="*")
    args = parser.parse_intermixed_args()

    missing = [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]
    if missing:
        print(f"AVISO: falta {' y '.join(missing)} (paquetes xvfb, xdotool): se omiten las "
              "pruebas con eventos reales.")
        return 0
    chosen = args.cases or list(cases.ALL)
    unknown = [name for name in chosen if name not in cases.ALL]
    if unknown:
        print(f"Casos desconocidos: {', '.join(unknown)}; hay: {', '.join(cases.ALL)}")
        return 2

    failed = []
    display = Display(args.size)
    try:
        for name in chosen:
            app = App(display, os.path.abspath(args.bin_dir), args.locale)
            try:
                cases.ALL[name](app)
                print(f"PASS   : {name}")
            except Exception as error:  # every failure is reported and the next case runs
                failed.append(name)
                shot = os.path.join(app.root, "fallo.png")
                display.screenshot(shot)
                print(f"FAIL!  : {name}: {error}")
                if not isinstance(error, Failure):
                    traceback.print_exc()
                print(f"   carpeta del caso: {app.root} (captura fallo.png, tarsell.log)")
            finally:
                app.close()
                if name not in failed and not args.keep:
                    app.remove()
    finally:
        display.close()
    print(f"Pruebas con eventos reales: {len(chosen) - len(failed)} bien, {len(failed)} mal")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
