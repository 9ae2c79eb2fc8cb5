#pragma once
// The directory tree and drive list of the data set dialogs. Mounted volumes
// stand in for drives; the tree shows directories only, from "/" down, with
// the chosen directory in view.

#include <QString>
#include <QStringList>
#include <QTreeView>

class QComboBox;
class QFileSystemModel;

namespace ledgrix::data {

class DirectoryTree final : public QTreeView {
    Q_OBJECT
public:
    explicit DirectoryTree(QWidget* parent = nullptr);
    ~DirectoryTree() override;

    // Root paths of the mounted volumes, "/" first, each once.
    static QStringList drives();
    // Fills `box` with drives() and selects the volume holding `directory`.
    static void fillDriveBox(QComboBox& box, const QString& directory);

    // The path of the current entry; "" when there is none.
    QString directory() const;
    // Makes an existing directory the current entry (its parents expanded).
    // False when there is no such directory; the current entry then stays.
    bool setDirectory(const QString& path);

Q_SIGNALS:
    // The current entry changed (keyboard, click or setDirectory).
    void directoryChanged(const QString& path);
    // An entry was clicked.
    void directoryClicked(const QString& path);

private:
    QFileSystemModel* m_model = nullptr;
    // Folders above the entry setDirectory chose that the model is still
    // reading: the entry is brought into view again as each one arrives.
    QStringList m_revealPending;
};

}  // namespace ledgrix::data
