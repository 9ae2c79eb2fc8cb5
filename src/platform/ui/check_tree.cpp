/*
 * Shows a tree of check boxes whose nodes carry caller data, and rebuilds it from stored rows
 * without losing the user's work. A refill takes a snapshot with keep, detaches the old nodes,
 * runs the stored fill and replays the snapshot with restore, matching nodes by keys built from
 * the identities along their path. Changes the code itself makes run with m_quiet set, so the
 * itemChanged handler stays silent for them. A read that fails puts the old nodes back and sets
 * m_stale, which makes the next key press or mouse release try again through catchUp.
 */
#include "platform/ui/check_tree.h"

#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/catch_up.h"

#include <QHash>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <algorithm>
#include <functional>
#include <utility>

namespace ledgrix::ui {

namespace {

constexpr int DataRole = Qt::UserRole + 1;

void collect(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out) {
    out << item;
    for (int i = 0; i < item->childCount(); ++i) collect(item->child(i), out);
}

// What makes a node the same node across fills: its data, or its text when it
// has none.
QString identity(const QTreeWidgetItem* node) {
    const QVariant data = CheckTree::nodeData(node);
    if (!data.isValid()) return QStringLiteral("t:") + node->text(0);
    // The type id keeps data of different types apart: the integer 5 and the string "5" are
    // different nodes.
    return QStringLiteral("d%1:").arg(data.typeId()) + data.toString();
}

using KeyedNodes = QList<std::pair<QTreeWidgetItem*, QString>>;

// Every node under `parent` depth first, with a key made of the identities
// along its path; twins among siblings count apart (the second "A" is "A"#1).
void keyNodes(const QTreeWidgetItem* parent, const QString& parentKey, KeyedNodes& out) {
    QHash<QString, int> seen;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* node = parent->child(i);
        const QString id = identity(node);
        // The count rises after use, so the first of two siblings "A" gets 0 and the second 1. The
        // control characters keep path steps from running together.
        const QString key = parentKey + QChar(0x1f) + id + QChar(0x1e) + QString::number(seen[id]++);
        out.append({node, key});
        keyNodes(node, key, out);
    }
}

}  // namespace

// The clerk's work on the nodes, by node key.
struct CheckTree::Kept {
    // restore sets the states of leaves from here; for a node with children, an entry just says
    // that it was there before, so that a new parent keeps the expansion the fill gave it.
    QHash<QString, Qt::CheckState> states;  // every node
    QSet<QString> expanded;
    QString current;
    qsizetype currentPlace = -1;  // depth-first place of the current node
    QString top;                  // the node at the top of the view
    int vertical = 0;
    int horizontal = 0;
};

CheckTree::CheckTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    // A click on a child also arrives here for its auto-tristate parents, whose state follows from
    // it.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_quiet || column != 0) return;
        Q_EMIT nodeStateChanged(item, item->checkState(0));
    });
    connect(&catchUpNotifier(), &CatchUpNotifier::othersSaved, this, &CheckTree::refill);
    catchUpOnActivation();
}

CheckTree::~CheckTree() = default;

QTreeWidgetItem* CheckTree::addNode(const QString& text, const QVariant& value, QTreeWidgetItem* parent,
                                    bool checked) {
    // The old value is put back rather than false, because a fill running under fillBy or refill
    // calls this repeatedly and must stay quiet to its end.
    const bool old = m_quiet;
    m_quiet = true;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, DataRole, value);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    if (parent) {
        // From its first child on, the parent derives its state from its children, and the
        // `checked` it was added with no longer counts.
        parent->setFlags(parent->flags() | Qt::ItemIsAutoTristate);
        setRootIsDecorated(true);
    }
    m_quiet = old;
    return item;
}

void CheckTree::clearNodes() {
    const bool old = m_quiet;
    m_quiet = true;
    clear();
    m_quiet = old;
}

void CheckTree::fillBy(Fill fill) {
    m_fill = std::move(fill);
    m_stale = false;
    const bool old = m_quiet;
    m_quiet = true;
    m_fill(*this);
    m_quiet = old;
}

void CheckTree::refill() {
    // A refill that arrives while one is under way is dropped, so the snapshot and the detached
    // nodes belong to a single run.
    if (!m_fill || m_refilling) return;
    m_refilling = true;
    const bool old = m_quiet;
    m_quiet = true;
    // Must come before takeChildren: the keys, the current node and the scroll positions are read
    // from the tree as it stands.
    const Kept kept = keep();
    // The detached nodes belong to this function until they are deleted or put back below.
    const QList<QTreeWidgetItem*> before = invisibleRootItem()->takeChildren();
    bool read = true;
    try {
        m_fill(*this);
    } catch (const db::DbError&) {
        read = false;
    }
    if (read) {
        qDeleteAll(before);
    } else {
        // Removes whatever the fill added before it failed, so that the old nodes do not stand
        // beside half a new set.
        clear();
        addTopLevelItems(before);
    }
    // Needed after a failed read too, since detaching the nodes loses their expansion, the current
    // node and the scroll position.
    restore(kept);
    m_stale = !read;
    m_quiet = old;
    m_refilling = false;
    // Comes last, with both flags put back, so a slot may change the tree or refill it.
    if (read) Q_EMIT refilled();
}

CheckTree::Kept CheckTree::keep() const {
    Kept kept;
    KeyedNodes keyed;
    keyNodes(invisibleRootItem(), QString(), keyed);
    const QTreeWidgetItem* current = currentItem();
    const QTreeWidgetItem* top = itemAt(0, 0);
    for (qsizetype i = 0; i < keyed.size(); ++i) {
        const auto& [node, key] = keyed[i];
        kept.states.insert(key, node->checkState(0));
        if (node->isExpanded()) kept.expanded.insert(key);
        if (node == current) {
            kept.current = key;
            kept.currentPlace = i;
        }
        if (node == top) kept.top = key;
    }
    kept.vertical = verticalScrollBar()->value();
    kept.horizontal = horizontalScrollBar()->value();
    return kept;
}

void CheckTree::restore(const Kept& kept) {
    KeyedNodes keyed;
    keyNodes(invisibleRootItem(), QString(), keyed);
    QTreeWidgetItem* current = nullptr;
    QTreeWidgetItem* top = nullptr;
    for (const auto& [node, key] : keyed) {
        const auto state = kept.states.constFind(key);
        if (state != kept.states.cend()) {
            // A parent with children takes its state from them.
            if (node->childCount() == 0)
                node->setCheckState(0, *state);
            else
                node->setExpanded(kept.expanded.contains(key));
        }
        // Keys begin with a separator, so an empty kept key matches no node.
        if (key == kept.current) current = node;
        if (key == kept.top) top = node;
    }
    // A current node gone: the one now in its place, so the keys go on from there.
    if (!current && kept.currentPlace >= 0 && !keyed.isEmpty())
        current = keyed[std::min(kept.currentPlace, keyed.size() - 1)].first;
    // With the node at place 4 gone and three nodes left, min(4, 2) picks the last. Making a node
    // current can scroll the view, so the scroll positions follow.
    if (current) setCurrentItem(current);
    // Views lay out their items late; without this the scroll bars could still have the range of
    // the former rows and clamp the values set below.
    executeDelayedItemsLayout();
    if (top)
        scrollToItem(top, QAbstractItemView::PositionAtTop);
    else
        verticalScrollBar()->setValue(kept.vertical);
    horizontalScrollBar()->setValue(kept.horizontal);
}

void CheckTree::catchUp() {
    catchUpWithOthers();
    // Covers a refill that failed earlier when no new save is reported now.
    if (m_stale) refill();
}

void CheckTree::keyPressEvent(QKeyEvent* event) {
    catchUp();
    QTreeWidget::keyPressEvent(event);
}

void CheckTree::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    catchUp();
}

QList<QTreeWidgetItem*> CheckTree::nodes() const {
    QList<QTreeWidgetItem*> out;
    for (int i = 0; i < topLevelItemCount(); ++i) collect(topLevelItem(i), out);
    return out;
}

int CheckTree::nodeCount() const { return static_cast<int>(nodes().size()); }

QList<Qt::CheckState> CheckTree::checkStates() const {
    QList<Qt::CheckState> states;
    for (QTreeWidgetItem* n : nodes()) states << n->checkState(0);
    return states;
}

int CheckTree::checkedCount() const {
    int count = 0;
    for (Qt::CheckState s : checkStates())
        if (s == Qt::Checked) ++count;
    return count;
}

QVariantList CheckTree::checkedData() const {
    QVariantList out;
    // A fully checked parent adds its own data beside its children's, and a node without data adds
    // an invalid QVariant.
    for (QTreeWidgetItem* n : nodes())
        if (n->checkState(0) == Qt::Checked) out << nodeData(n);
    return out;
}

// An empty tree counts as all checked and as none checked, so invert does not call it mixed.
bool CheckTree::allChecked() const { return checkedCount() == nodeCount(); }

bool CheckTree::noneChecked() const {
    for (Qt::CheckState s : checkStates())
        if (s != Qt::Unchecked) return false;
    return true;
}

QVariant CheckTree::nodeData(const QTreeWidgetItem* node) {
    return node ? node->data(0, DataRole) : QVariant();
}

void CheckTree::setAll(const std::function<Qt::CheckState(Qt::CheckState)>& next) {
    const bool old = m_quiet;
    m_quiet = true;
    // Leaves first: a parent with children takes its state from them.
    const QList<QTreeWidgetItem*> all = nodes();
    for (QTreeWidgetItem* n : all)
        if (n->childCount() == 0) n->setCheckState(0, next(n->checkState(0)));
    m_quiet = old;
}

void CheckTree::checkAll() {
    setAll([](Qt::CheckState) { return Qt::Checked; });
}

void CheckTree::checkNone() {
    setAll([](Qt::CheckState) { return Qt::Unchecked; });
}

bool CheckTree::invert() {
    BusyCursor busy;
    const bool mixed = !allChecked() && !noneChecked();
    // A parent with one of two children checked stays partly checked, as the two merely swap.
    setAll([](Qt::CheckState s) { return s == Qt::Checked ? Qt::Unchecked : Qt::Checked; });
    return mixed;
}

}  // namespace ledgrix::ui
