/*
 * Collects the controls under a root widget that accept Tab focus, in reading order, and links
 * each to the next in Qt's focus chain. The walk starts at the root's contents and recurses
 * between widgets, containers and layouts, so nested group boxes and pages are expanded where they
 * stand. A shared set of visited widgets keeps a control found through a layout from being
 * collected again as a loose child. The links are made after the walk has ended.
 */
#include "platform/ui/tab_order.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace ledgrix::ui {

namespace {

class ReadingOrder {
public:
    void addWidget(QWidget* w) {
        if (!w || !m_seen.insert(w).second) return;
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // The tab bar stands in the chain; the tab widget, which only hands
            // its focus on to the bar, leaves it: moved as a compound, it would
            // carry its pages' controls with it and cut the chain.
            QTabBar* bar = tabs->tabBar();
            // Read before the next line, which resets the bar's policy along with the tab
            // widget's; without restoring it, take() would find no Tab focus and leave the bar
            // out.
            const Qt::FocusPolicy barPolicy = bar->focusPolicy();
            tabs->setFocusPolicy(Qt::NoFocus);  // sets its focus proxy's too
            bar->setFocusPolicy(barPolicy);
            take(bar);
            for (int i = 0; i < tabs->count(); ++i) addContents(tabs->widget(i));
            return;
        }
        if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
            for (int i = 0; i < stack->count(); ++i) addContents(stack->widget(i));
            return;
        }
        if (w->layout() && w->focusPolicy() == Qt::NoFocus) {
            addContents(w);  // a container: a group box, a frame, a page
            return;
        }
        take(w);
    }

    // A container's controls: its layout, then what stands outside it.
    void addContents(QWidget* container) {
        if (!container) return;
        m_seen.insert(container);
        if (container->focusPolicy() & Qt::TabFocus) take(container);  // a checkable group box, say
        if (QLayout* layout = container->layout()) addLayout(layout);
        // The layout must be walked first: its widgets are direct children here too, and only
        // their entries in m_seen keep them out of this list.
        std::vector<QWidget*> loose;
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!m_seen.count(child) && !child->isWindow()) loose.push_back(child);
        // Compares exact pixel positions: a control at y 10, x 200 comes before one at y 12, x 5.
        std::stable_sort(loose.begin(), loose.end(), [](QWidget* a, QWidget* b) {
            return std::tuple(a->y(), a->x()) < std::tuple(b->y(), b->x());
        });
        for (QWidget* child : loose) addWidget(child);
    }

    void addLayout(QLayout* layout) {
        struct Placed {
            int row, column, index;
            QLayoutItem* item;
        };
        std::vector<Placed> items;
        for (int i = 0; i < layout->count(); ++i) {
            // A box layout keeps these defaults, row 0 and the item's index as column, so sorting
            // leaves its order alone.
            int row = 0, column = i;
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                int rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
                QFormLayout::ItemRole role{};
                form->getItemPosition(i, &row, &role);
                // A form item that spans the row gets column 1, like a field.
                column = role == QFormLayout::LabelRole ? 0 : 1;
            }
            items.push_back({row, column, i, layout->itemAt(i)});
        }
        std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
            return std::tuple(a.row, a.column, a.index) < std::tuple(b.row, b.column, b.index);
        });
        for (const Placed& p : items) {
            if (!p.item) continue;
            // Spacers are neither widget nor layout and drop out here.
            if (QWidget* w = p.item->widget()) addWidget(w);
            else if (QLayout* inner = p.item->layout()) addLayout(inner);
        }
    }

    const std::vector<QWidget*>& chain() const { return m_chain; }

private:
    void take(QWidget* w) {
        m_seen.insert(w);
        // Labels and the like are marked as seen but stay out of the chain.
        if (w->focusPolicy() & Qt::TabFocus) m_chain.push_back(w);
    }

    std::set<QWidget*> m_seen;
    std::vector<QWidget*> m_chain;
};

}  // namespace

void setReadingTabOrder(QWidget* root) {
    if (!root) return;
    ReadingOrder order;
    order.addContents(root);
    const std::vector<QWidget*>& chain = order.chain();
    // Runs front to back, since each call places the second widget after the first: a, b, c links
    // a to b, then b to c.
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace ledgrix::ui
