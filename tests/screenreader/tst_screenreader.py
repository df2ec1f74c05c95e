#!/usr/bin/python3
"""The real viewer as a screen reader sees it, through AT-SPI, in the reader's language.

Usage: tst_screenreader.py EXECUTABLE DEFAULT_PAGE_URL
Runs on a session bus of its own (dbus-run-session) and an X server of its own (run-in-xvfb): it switches the
accessibility bus on, starts the viewer once per locale and reads its accessible tree with pyatspi.
"""

import os
import socket
import subprocess
import sys
import tempfile
import time

import dbus
import pyatspi

TREE_TIMEOUT_S = 60
POLL_S = 0.1

# One case per locale: the environment that selects it and what a reader must hear.
CASES = [
    {
        "name": "German from LANG",
        "env": {"LANG": "de_DE.UTF-8"},
        "menus": ["Aktion", "Hilfe"],
        "tooltips": ["Verhindern, dass sich die Hilfe von selbst aktualisiert", "Im Verlauf zurückgehen",
                     "Im Verlauf vorwärtsgehen", "Standard-Hilfethema anzeigen", "Drucken", "PDF exportieren",
                     "Zoom zurücksetzen", "Vergrößern", "Verkleinern", "In Seite suchen"],
        # Qt's own catalogue names the keys.
        "back_shortcut": "(Alt+Links)",
        "controls": {
            "find field": ("text", "Suchbegriff",
                           "Der Text, der in der Seite gesucht wird; Treffer werden schon beim Tippen markiert"),
            "case box": ("check box", "Groß-/Kleinschreibung beachten",
                         "Wenn angekreuzt, trifft nur Text mit gleicher Groß- und Kleinschreibung"),
            "address field": ("text", "Seitenadresse",
                              "Die Adresse der angezeigten Hilfeseite; sie lässt sich kopieren, aber nicht bearbeiten"),
            "web view": ("filler", "Hilfethema", "Die angezeigte Hilfeseite"),
        },
        "labels": {"find field": "In Seite suchen: ", "address field": "Adresse: "},
    },
    {
        "name": "French, the first of the reader's languages that the viewer speaks",
        "env": {"LANG": "es_ES.UTF-8", "LANGUAGE": "es:fr"},
        "menus": ["Actions", "Aide"],
        "tooltips": ["Empêcher l’aide de se mettre à jour d’elle-même", "Reculer dans l’historique",
                     "Avancer dans l’historique", "Afficher le sujet d’aide par défaut", "Imprimer", "Exporter en PDF",
                     "Réinitialiser le zoom", "Zoom avant", "Zoom arrière", "Rechercher dans la page"],
        "back_shortcut": "(Alt+Gauche)",
        "controls": {
            "find field": ("text", "Texte recherché",
                           "Le texte à rechercher dans la page ; les occurrences sont marquées pendant la saisie"),
            "case box": ("check box", "Recherche sensible à la casse",
                         "Si la case est cochée, seul le texte de même casse (majuscules et minuscules) correspond"),
            "address field": ("text", "Adresse de la page",
                              "L’adresse de la page d’aide affichée ; elle peut être copiée mais pas modifiée"),
            "web view": ("filler", "Sujet d’aide", "La page d’aide affichée"),
        },
        "labels": {"find field": "Rechercher dans la page : ", "address field": "Adresse : "},
    },
    {
        "name": "unknown locale reads English",
        "env": {"LANG": "xx_YY.UTF-8"},
        "menus": ["Action", "Help"],
        "tooltips": ["Prevent Help From Updating Dynamically", "Move Back In History", "Move Forward In History",
                     "Show Default Help Topic", "Print", "Export PDF", "Reset Zoom", "Zoom In", "Zoom Out",
                     "Find In Page"],
        "back_shortcut": "(Alt+Left)",
        "controls": {
            "find field": ("text", "Search term", "The text to find in the page; matches are marked as you type"),
            "case box": ("check box", "Case sensitive search",
                         "When checked, only text in the same upper and lower case matches"),
            "address field": ("text", "Page address",
                              "The address of the help page shown; it can be copied but not edited"),
            "web view": ("filler", "Help topic", "The help page shown"),
        },
        "labels": {"find field": "Find in page: ", "address field": "Address: "},
    },
]


def enable_accessibility_bus():
    bus = dbus.SessionBus()
    status = dbus.Interface(bus.get_object("org.a11y.Bus", "/org/a11y/bus"), "org.freedesktop.DBus.Properties")
    status.Set("org.a11y.Status", "IsEnabled", dbus.Boolean(True))
    if not status.Get("org.a11y.Status", "IsEnabled"):
        sys.exit("the accessibility bus stays off")


def nodes(accessible):
    """Every accessible below `accessible`, depth first."""
    stack = [accessible]
    while stack:
        node = stack.pop()
        yield node
        for index in reversed(range(node.childCount)):
            child = node.getChildAtIndex(index)
            if child is not None:
                stack.append(child)


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def role(node):
    return node.getRoleName()


class Viewer:
    """The viewer executable in a temporary HOME with a loopback host that only listens."""

    def __init__(self, executable, page, env):
        self.home = tempfile.TemporaryDirectory()
        self.host = socket.socket()
        self.host.bind(("127.0.0.1", 0))
        self.host.listen(1)
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("LANG", "LANGUAGE") and not key.startswith("LC_")}
        environment.update(env)
        environment.update(HOME=self.home.name, XDG_CONFIG_HOME=self.home.name + "/.config",
                           XDG_DATA_HOME=self.home.name + "/.local/share",
                           XDG_CACHE_HOME=self.home.name + "/.cache",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if os.geteuid() == 0:
            # Qt WebEngine will not start as root with its sandbox on; only tests run the viewer so.
            environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        self.process = subprocess.Popen([executable, "127.0.0.1", str(self.host.getsockname()[1]), page],
                                        env=environment)

    def close(self):
        self.process.kill()
        self.process.wait()
        self.host.close()
        self.home.cleanup()

    def complete_tree(self):
        """The main window's tree once menus, toolbar and both bars are in it: polled as QTRY_VERIFY does."""
        deadline = time.monotonic() + TREE_TIMEOUT_S
        while time.monotonic() < deadline and self.process.poll() is None:
            try:
                app = application_of(self.process.pid)
                if app is not None:
                    tree = list(nodes(app))
                    roles = [role(node) for node in tree]
                    # The find and address bars are built once the first page has loaded.
                    if (roles.count("push button") + roles.count("check box") >= 14 and "menu bar" in roles
                            and roles.count("label") >= 2 and roles.count("text") >= 2):
                        return tree
            except Exception:  # the tree changes under the walk while the window is being built
                pass
            time.sleep(POLL_S)
        return None


def check_case(case, executable, page):
    failures = []
    viewer = Viewer(executable, page, case["env"])
    try:
        tree = viewer.complete_tree()
        if tree is None:
            ended = viewer.process.poll()
            return ["no complete accessible tree from the viewer"
                    + (f" (it ended with status {ended})" if ended is not None else " in time")]

        def check(ok, message):
            if not ok:
                failures.append(message)

        menu_bar = next(node for node in tree if role(node) == "menu bar")
        menus = [menu_bar.getChildAtIndex(i).name for i in range(menu_bar.childCount)]
        check(menus == case["menus"], f"menu titles {menus}, expected {case['menus']}")

        tool_bar = next(node for node in tree if role(node) == "tool bar")
        buttons = [tool_bar.getChildAtIndex(i) for i in range(tool_bar.childCount)]
        tooltips = [button.description for button in buttons if button.description]
        check([tip.split("  (")[0] for tip in tooltips] == case["tooltips"],
              f"toolbar tooltips {tooltips}, expected {case['tooltips']}")
        check(len(tooltips) > 1 and tooltips[1].endswith(case["back_shortcut"]),
              f"Back's tooltip {tooltips[1:2]} should name its shortcut as {case['back_shortcut']}")

        for control, (control_role, name, description) in case["controls"].items():
            found = [node for node in tree if role(node) == control_role and node.name == name]
            if len(found) != 1:
                names = [node.name for node in tree if role(node) == control_role]
                failures.append(f"{control}: no single {control_role} named {name!r}; there are {names}")
                continue
            check(found[0].description == description,
                  f"{control}: description {found[0].description!r}, expected {description!r}")
            label_text = case["labels"].get(control)
            if label_text is not None:
                labels = [target.name for relation in found[0].getRelationSet()
                          if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                          for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
                check(labels == [label_text], f"{control}: labelled by {labels}, expected {[label_text]}")
    finally:
        viewer.close()
    return failures


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    executable, page = sys.argv[1:]
    enable_accessibility_bus()
    failed = False
    for case in CASES:
        failures = check_case(case, executable, page)
        for message in failures:
            print(f"FAIL!  : {case['name']}: {message}")
        if not failures:
            print(f"PASS   : {case['name']}")
        failed = failed or bool(failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
