#pragma once
// A tree of check boxes for choosing tractors, drivers, trips, jurisdictions
// or calculation sets. Each node carries the caller's data (a key, say).
// All, None and Invert change every node without the user's state-change
// reaction: nodeStateChanged fires only for the user's own checking.
//
// A tree filled by fillBy() shows the rows as stored: when other programs
// saved (catchUpNotifier, at the latest when the tree's window becomes active
// again or the clerk moves in the tree) it fills itself again by the same
// fill, keeping the clerk's work on the nodes still there.

#include <QList>
#include <QTreeWidget>
#include <QVariant>
#include <functional>

namespace ledgrix::ui {

class CheckTree final : public QTreeWidget {
    Q_OBJECT
public:
    explicit CheckTree(QWidget* parent = nullptr);
    ~CheckTree() override;

    // A checked node under `parent` (top level when null). Text goes into
    // column 0; further columns through the item's setText.
    QTreeWidgetItem* addNode(const QString& text, const QVariant& value = QVariant(),
                             QTreeWidgetItem* parent = nullptr, bool checked = true);
    void clearNodes();

    // Adds the nodes from what is stored (clearing first is the fill's own
    // business; refill clears in any case).
    using Fill = std::function<void(CheckTree&)>;
    // Fills the tree by `fill` now, and again by it whenever other programs saved.
    void fillBy(Fill fill);
    // Fills the tree again by its fill (nothing without one). A node is the
    // same node when the data of it and of its parents are the same (their
    // texts, for nodes without data): it keeps its check state, and the
    // current node, the expanded nodes and the node at the top of the view
    // stay where they survive. Nodes gone disappear; new ones come as the fill
    // adds them. nodeStateChanged does not fire; refilled follows. When the
    // rows cannot be read this moment the nodes stay as they were and the
    // clerk's next move in the tree tries again.
    void refill();

    void checkAll();
    void checkNone();
    // Turns every node; shows the hourglass meanwhile. True when the nodes
    // were mixed (some checked, some not) before the turn.
    bool invert();

    // Every node, depth first in display order.
    QList<QTreeWidgetItem*> nodes() const;
    int nodeCount() const;
    // Nodes whose state is fully checked (partly checked ones do not count).
    int checkedCount() const;
    QList<Qt::CheckState> checkStates() const;
    // The data of the fully checked nodes, in display order.
    QVariantList checkedData() const;
    bool allChecked() const;
    bool noneChecked() const;

    static QVariant nodeData(const QTreeWidgetItem* node);

Q_SIGNALS:
    // The user checked or unchecked `node`.
    void nodeStateChanged(QTreeWidgetItem* node, Qt::CheckState state);
    // The tree was filled again (refill).
    void refilled();

protected:
    // The clerk moving in the tree catches up with other programs: a key
    // before it acts (it moves over the nodes as stored now), a click after
    // it (it acts on the node the clerk saw).
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Kept;
    void setAll(const std::function<Qt::CheckState(Qt::CheckState)>& next);
    void catchUp();
    Kept keep() const;
    void restore(const Kept& kept);

    Fill m_fill;
    bool m_quiet = false;
    bool m_refilling = false;
    bool m_stale = false;  // a refill could not read the rows
};

}  // namespace ledgrix::ui
