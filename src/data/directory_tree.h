#pragma once
// The directory tree and drive list of the data set dialogs. Mounted volumes
// stand in for drives; the tree shows directories only, from "/" down, with
// the chosen directory in view.

#include <QString>
#include <QStringList>
#include <QTimer>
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

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QFileSystemModel* m_model = nullptr;
    // Set by setDirectory, cleared when the clerk clicks, keys or scrolls:
    // while set, the chosen entry is brought into view again as the model's
    // rows arrive.
    bool m_keepInView = false;
    QTimer m_reveal;
};

}  // namespace ledgrix::data
