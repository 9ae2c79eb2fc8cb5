#pragma once
// A tree of check boxes for choosing tractors, drivers, trips, jurisdictions
// or calculation sets. Each node carries the caller's data (a key, say).
// All, None and Invert change every node without the user's state-change
// reaction: nodeStateChanged fires only for the user's own checking.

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

private:
    void setAll(const std::function<Qt::CheckState(Qt::CheckState)>& next);

    bool m_quiet = false;
};

}  // namespace ledgrix::ui
