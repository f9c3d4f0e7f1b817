"""A report printed to an A4 PDF by Debian's Chromium and read back by
poppler's pdftotext, as the printed-report checks need it."""
import shutil
import subprocess
from pathlib import Path
from typing import Optional


def chromium_or_skip() -> Optional[str]:
    """Chromium's path, or nothing (and why, printed) where Chromium or
    pdftotext is missing and the check is to be skipped."""
    chromium = shutil.which("chromium")
    if chromium is None or shutil.which("pdftotext") is None:
        print("chromium or pdftotext is not installed: not checked")
        return None
    return chromium


def print_to_pdf(chromium: str, html: Path, pdf: Path) -> None:
    """Prints `html` to `pdf` without the browser's own header and footer:
    the report's pages carry their number themselves."""
    subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                    "--no-pdf-header-footer", f"--print-to-pdf={pdf}", html.as_uri()],
                   cwd=html.parent, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def pdf_text(pdf: Path, layout: str) -> str:
    """What pdftotext reads from `pdf` with `layout` ("-layout" for the text
    as it stands, "-bbox" for every word with its box)."""
    return subprocess.run(["pdftotext", layout, str(pdf), "-"],
                          check=True, capture_output=True, text=True).stdout
