#!/usr/bin/env python3
"""Reads packaging/web/page_files.txt, the list of the files the page is made of (one a line, # for
comments). As a program it prints them: page_files.py LIST [--modules] (only page/*.js)."""
import sys


def read_page_files(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != "--modules"):
        sys.exit("usage: page_files.py LIST [--modules]")
    names = read_page_files(sys.argv[1])
    if len(sys.argv) == 3:
        names = [n for n in names if n.startswith("page/") and n.endswith(".js")]
    print("\n".join(names))


if __name__ == "__main__":
    main()
