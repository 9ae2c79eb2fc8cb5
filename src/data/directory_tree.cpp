#include "data/directory_tree.h"

#include "platform/ui/file_listing.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>

namespace ledgrix::data {

DirectoryTree::DirectoryTree(QWidget* parent) : QTreeView(parent), m_model(ui::newFolderModel(this))
{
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
    // The model reads and sorts folders in the background, each in its own
    // time: rows arrive above and below the entry setDirectory chose. Until
    // the clerk moves in the tree, the entry is brought into view again once
    // the rows have settled (after the view has laid them out).
    m_reveal.setSingleShot(true);
    m_reveal.setInterval(0);
    connect(&m_reveal, &QTimer::timeout, this, [this] {
        if (m_keepInView && currentIndex().isValid())
            scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    const auto revealSoon = [this] {
        if (m_keepInView)
            m_reveal.start();
    };
    connect(m_model, &QFileSystemModel::directoryLoaded, this, revealSoon);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, revealSoon);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, revealSoon);
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT directoryClicked(m_model->filePath(index));
    });
}

DirectoryTree::~DirectoryTree() = default;

// The entry chosen before the tree was shown was brought into view in a view
// that had no size yet: once laid out, the tree opens at it.
void DirectoryTree::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    if (m_keepInView)
        m_reveal.start();
}

void DirectoryTree::mousePressEvent(QMouseEvent* event)
{
    m_keepInView = false;
    QTreeView::mousePressEvent(event);
}

void DirectoryTree::keyPressEvent(QKeyEvent* event)
{
    m_keepInView = false;
    QTreeView::keyPressEvent(event);
}

void DirectoryTree::wheelEvent(QWheelEvent* event)
{
    m_keepInView = false;
    QTreeView::wheelEvent(event);
}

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
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    m_keepInView = true;
    // The same entry again still counts as a choice (the dialog evaluates it anew).
    const bool same = currentIndex() == index;
    setCurrentIndex(index);
    scrollTo(index);
    m_reveal.start();
    if (same)
        Q_EMIT directoryChanged(m_model->filePath(index));
    return true;
}

}  // namespace ledgrix::data
