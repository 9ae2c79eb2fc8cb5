#include "platform/ui/file_listing.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStyle>

namespace ledgrix::ui {
namespace {

// Gives a file dialog the name-only icon source when it is shown: it lists
// the entries it read from its directory only in the event loop that the
// show starts, so every entry gets its icon from that source.
class FileDialogWatch final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && dialog->iconProvider() != nameOnlyIconProvider())
                listByNameOnly(*dialog);
        return false;
    }
};

}  // namespace

NameOnlyIconProvider::NameOnlyIconProvider() {
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon NameOnlyIconProvider::icon(IconType type) const {
    QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
    switch (type) {
    case Computer: pixmap = QStyle::SP_ComputerIcon; break;
    case Desktop: pixmap = QStyle::SP_DesktopIcon; break;
    case Trashcan: pixmap = QStyle::SP_TrashIcon; break;
    case Network: pixmap = QStyle::SP_DriveNetIcon; break;
    case Drive: pixmap = QStyle::SP_DriveHDIcon; break;
    case Folder: pixmap = QStyle::SP_DirIcon; break;
    case File: pixmap = QStyle::SP_FileIcon; break;
    }
    return QApplication::style()->standardIcon(pixmap);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot())
        return QStringLiteral("Drive");
    if (info.isDir())
        return QStringLiteral("Folder");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : suffix + QStringLiteral(" File");
}

NameOnlyIconProvider* nameOnlyIconProvider() {
    static NameOnlyIconProvider provider;
    return &provider;
}

QFileSystemModel* newFolderModel(QObject* parent) {
    auto* model = new QFileSystemModel(parent);
    // Before the model reads a folder: it takes each entry's icon and type
    // from its source as the entries arrive, files the filter hides included.
    model->setIconProvider(nameOnlyIconProvider());
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model->setRootPath(QDir::rootPath());
    return model;
}

void listByNameOnly(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.fileMode() == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setIconProvider(nameOnlyIconProvider());
}

void listEveryFileDialogByNameOnly(QApplication& application) {
    application.installEventFilter(new FileDialogWatch(&application));
}

}  // namespace ledgrix::ui
