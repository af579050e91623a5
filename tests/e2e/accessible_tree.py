#!/usr/bin/python3
"""Reads the program's accessibility tree as a screen reader does, over the session's
accessibility bus.

  accessible_tree.py tree           one line an object: depth, role, name, its states (focused,
                                    showing); nothing while the program is not on the bus
  accessible_tree.py focus          the role and name of the object with the focus; fails when
                                    none has it, or when two have it that are not one inside the
                                    other (a list and its current row are one focus)
  accessible_tree.py press NAME     does the press action of the first object so named
"""
import sys

import pyatspi

STATES = [(pyatspi.STATE_FOCUSED, "focused"), (pyatspi.STATE_SHOWING, "showing")]


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "pictavo":
            return app
    return None


def role_name(node):
    # The same role under one name on every release: AT-SPI 2.46 (Debian 12) calls a push button
    # "push button", 2.56 (Debian 13) "button".
    return "push button" if node.getRole() == pyatspi.ROLE_PUSH_BUTTON else node.getRoleName()


def walk(node, depth=0):
    yield depth, node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def inside(node, outer):
    while node is not None:
        if node == outer:
            return True
        node = node.parent
    return False


def main():
    app = program()
    if app is None:
        return 1
    if sys.argv[1] == "tree":
        for depth, node in walk(app):
            states = node.getState()
            flags = [word for state, word in STATES if states.contains(state)]
            print("\t".join([str(depth), role_name(node), node.name, " ".join(flags)]))
        return 0
    if sys.argv[1] == "focus":
        chain = []
        for depth, node in walk(app):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                chain.append((depth, node))
        nested = all(inside(node, outer) for (_, outer), (_, node) in zip(chain, chain[1:]))
        for _, node in chain if not nested else chain[:1]:
            print(role_name(node) + "\t" + node.name)
        return 0 if chain and nested else 1
    if sys.argv[1] == "press":
        for _, node in walk(app):
            if node.name == sys.argv[2]:
                action = node.queryAction()
                for i in range(action.nActions):
                    if action.getName(i).lower() in ("press", "click"):
                        return 0 if action.doAction(i) else 1
        return 1
    return 2


if __name__ == "__main__":
    sys.exit(main())
