#include "data/directory_tree.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>

namespace ledgrix::data {

DirectoryTree::DirectoryTree(QWidget* parent) : QTreeView(parent), m_model(new QFileSystemModel(this))
{
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QStringLiteral("/"));
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    Q_EMIT directoryChanged(m_model->filePath(current));
            });
    // The model reads folders in the background, each folder above the entry
    // setDirectory chose in its own time and order: as each one arrives the
    // entry is brought into view again, after the view has laid out its rows.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        if (!m_revealPending.removeAll(QDir::cleanPath(loaded)))
            return;
        QTimer::singleShot(0, this, [this] {
            if (currentIndex().isValid())
                scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
        });
    });
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT directoryClicked(m_model->filePath(index));
    });
}

DirectoryTree::~DirectoryTree() = default;

QStringList DirectoryTree::drives()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            roots << volume.rootPath();
    }
    roots.removeDuplicates();
    roots.removeAll(QStringLiteral("/"));
    std::sort(roots.begin(), roots.end());
    roots.prepend(QStringLiteral("/"));
    return roots;
}

void DirectoryTree::fillDriveBox(QComboBox& box, const QString& directory)
{
    const QSignalBlocker blocker(box);
    box.clear();
    box.addItems(drives());
    // The volume is the longest root that the directory lies under.
    const QString dir = QDir::cleanPath(directory);
    int best = 0;
    for (int i = 0; i < box.count(); ++i) {
        const QString root = box.itemText(i);
        const bool under = dir == root || dir.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (under && root.size() > box.itemText(best).size())
            best = i;
    }
    box.setCurrentIndex(best);
}

QString DirectoryTree::directory() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->filePath(current) : QString();
}

bool DirectoryTree::setDirectory(const QString& path)
{
    const QString dir = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    const QModelIndex index = m_model->index(dir);
    if (!index.isValid())
        return false;
    m_revealPending.clear();
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
        expand(parent);
        if (m_model->canFetchMore(parent))
            m_revealPending << QDir::cleanPath(m_model->filePath(parent));
    }
    // The same entry again still counts as a choice (the dialog evaluates it anew).
    const bool same = currentIndex() == index;
    setCurrentIndex(index);
    scrollTo(index);
    if (same)
        Q_EMIT directoryChanged(m_model->filePath(index));
    return true;
}

}  // namespace ledgrix::data
