#!/usr/bin/env python3
"""Fails when a folder tree or file dialog could list files by their content.

Qt's own icon source reads a file's first bytes to tell its type, which drops
this process's locks on the data set's files: every file model is made by
platform/ui/file_listing (newFolderModel), and every file dialog a unit makes
goes through listByNameOnly. See platform/db/db_int.h."""
import pathlib, re, sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HELPER = ROOT / 'src' / 'platform' / 'ui' / 'file_listing.cpp'
OWN_MODEL = re.compile(r'\bnew\s+(QFileSystemModel|QFileIconProvider|QDirModel)\b|\b(QFileIconProvider|QDirModel)\s+\w+\s*[;({]')
STATIC_DIALOG = re.compile(r'QFileDialog::get(Open|Save|Existing)\w*\s*\(')
DIALOG = re.compile(r'\bQFileDialog\s+\w+\s*[({]|\bnew\s+QFileDialog\b')

bad = []
for source in sorted((ROOT / 'src').rglob('*.cpp')):
    if source == HELPER:
        continue
    lines = source.read_text(errors='replace').splitlines()
    code = [(n, line) for n, line in enumerate(lines, 1) if not line.lstrip().startswith('//')]
    where = lambda n, line: f'{source.relative_to(ROOT)}:{n}: {line.strip()[:100]}'
    for n, line in code:
        if OWN_MODEL.search(line):
            bad.append(where(n, line) + '  (use ui::newFolderModel)')
        if STATIC_DIALOG.search(line):
            bad.append(where(n, line) + '  (make the dialog and call ui::listByNameOnly)')
    makes = [(n, line) for n, line in code if DIALOG.search(line)]
    calls = sum(1 for _, line in code if 'listByNameOnly(' in line)
    if len(makes) > calls:
        bad += [where(n, line) + '  (call ui::listByNameOnly on it)' for n, line in makes]
if bad:
    print('Folder trees or file dialogs that do not list by name only:')
    print('\n'.join(bad))
    sys.exit(1)
