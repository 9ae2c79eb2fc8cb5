#pragma once
// Folder trees and file dialogs that list files by name and file type only.
//
// Qt's own icon source tells a file's icon and type by its MIME type, which
// it reads from the file's first bytes when the name does not tell: listing
// the data directory then opens and closes ledgrix.sqlite, its -wal and its
// -shm, and that close drops every lock SQLite holds on them in this process
// (see platform/db/db_int.h). Every folder tree and file dialog of the
// program lists through these helpers, which never open a file they list.

#include <QAbstractFileIconProvider>

class QApplication;
class QFileDialog;
class QFileSystemModel;
class QObject;

namespace ledgrix::ui {

// Icons and type names from QFileInfo's stat and the name's suffix: a drive,
// a folder or a file; "Folder", "txt File", "File".
class NameOnlyIconProvider final : public QAbstractFileIconProvider {
public:
    NameOnlyIconProvider();
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// The one icon source of the program's file models (it keeps no state).
NameOnlyIconProvider* nameOnlyIconProvider();

// A model of the folders, without files, from the file system's root down,
// listed by name only. Owned by `parent`.
QFileSystemModel* newFolderModel(QObject* parent);

// Makes `dialog` Qt's own widget dialog (a platform dialog would list in the
// process by its own means) with the name-only icon source, and lists folders
// only when the dialog chooses a folder. Call it once the file mode is set,
// before the dialog is shown.
void listByNameOnly(QFileDialog& dialog);

// Gives every file dialog of the application listByNameOnly as it is shown,
// those that Qt's own dialogs open too (the print dialog's file browser).
// The program installs it once, at its start.
void listEveryFileDialogByNameOnly(QApplication& application);

}  // namespace ledgrix::ui
