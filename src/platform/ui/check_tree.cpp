#include "platform/ui/check_tree.h"

#include "platform/ui/app_services.h"

#include <QHeaderView>
#include <functional>

namespace ledgrix::ui {

namespace {

constexpr int DataRole = Qt::UserRole + 1;

void collect(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out) {
    out << item;
    for (int i = 0; i < item->childCount(); ++i) collect(item->child(i), out);
}

}  // namespace

CheckTree::CheckTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_quiet || column != 0) return;
        Q_EMIT nodeStateChanged(item, item->checkState(0));
    });
}

CheckTree::~CheckTree() = default;

QTreeWidgetItem* CheckTree::addNode(const QString& text, const QVariant& value, QTreeWidgetItem* parent,
                                    bool checked) {
    const bool old = m_quiet;
    m_quiet = true;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, DataRole, value);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    if (parent) {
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
    for (QTreeWidgetItem* n : nodes())
        if (n->checkState(0) == Qt::Checked) out << nodeData(n);
    return out;
}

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
    setAll([](Qt::CheckState s) { return s == Qt::Checked ? Qt::Unchecked : Qt::Checked; });
    return mixed;
}

}  // namespace ledgrix::ui
