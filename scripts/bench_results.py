"""What the benchmark scripts share, imported by their tables: a run's results and the Markdown table they print."""
import json
import pathlib


def load(results, theme):
    """The iterations of <results>/<theme>.json, none when the file is missing."""
    path = pathlib.Path(results) / f"{theme}.json"
    if not path.exists():
        return []
    return [b for b in json.loads(path.read_text())["benchmarks"] if b.get("run_type", "iteration") == "iteration"]


def table(header, rows):
    """A Markdown table: the header's cells, then each row's."""
    print("| " + " | ".join(header) + " |")
    print("|---" * len(header) + "|")
    for cells in rows:
        print("| " + " | ".join(cells) + " |")
