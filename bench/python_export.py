#!/usr/bin/env python3
"""The comparison point of the extraction benchmark: the export a user could
write with requests. Posts the given SWQL statements (one per line of a file)
in order over one session, keeps every page's rows and writes them all with
json.dump at the end.

    python_export.py URL USER PASSWORD STATEMENTS_FILE OUT_FILE
"""
import json
import sys

import requests


def main():
    url, user, password, statements, out = sys.argv[1:6]
    session = requests.Session()
    session.auth = (user, password)
    result = {}
    with open(statements) as f:
        for line in f:
            query = line.rstrip("\n")
            if not query:
                continue
            r = session.post(url, json={"query": query, "parameters": {}})
            r.raise_for_status()
            result.setdefault(query.split(" FROM ")[1].split(" ")[0], []).extend(
                r.json().get("results") or [])
    with open(out, "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
