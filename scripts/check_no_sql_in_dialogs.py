#!/usr/bin/env python3
"""Fails when SQL text appears in a source file whose class is a dialog or form."""
import pathlib, re, sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SQL = re.compile(r'"[^"\n]*\b(select\s+(distinct\s+|count\s*\(|min\s*\(|max\s*\(|sum\s*\(|exists\s*\(|'
                 r'[\w.]+(\s+as\s+\w+)?\s*(,|from\b)|\w+\.\s*"|\*)|from\s+\\?"?:zyn:|insert\s+into|'
                 r'update\s+[\w":.]+\s+set|delete\s+from|create\s+(table|index)|drop\s+(table|index)|alter\s+table)', re.I)
UI_BASE = re.compile(r'class\s+\w+\s*(final\s*)?:\s*public\s+(QDialog|QWidget|QMainWindow|QFrame|QTabWidget|QWizard|'
                     r'\w*(Dialog|Form|Page|Window|Widget|Frame))\b')

def is_ui_unit(cpp):
    header = cpp.with_suffix('.h')
    text = header.read_text(errors='replace') if header.exists() else ''
    return bool(UI_BASE.search(text + cpp.read_text(errors='replace')))

bad = []
for cpp in sorted((ROOT / 'src').rglob('*.cpp')):
    if 'platform' in cpp.parts:
        continue
    if not is_ui_unit(cpp):
        continue
    for n, line in enumerate(cpp.read_text(errors='replace').splitlines(), 1):
        if SQL.search(line) and not line.lstrip().startswith('//'):
            bad.append(f'{cpp.relative_to(ROOT)}:{n}: {line.strip()[:100]}')
if bad:
    print('SQL text in dialog or form units (move it to the logic unit the dialog drives):')
    print('\n'.join(bad))
    sys.exit(1)
