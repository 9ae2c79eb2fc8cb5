#pragma once
// The route editor (Utility > Edit Routes): routes on one page, the segments
// of the current route on the other. The steps behind the buttons and keys
// are RouteEditor's; the controls are bound to the data module's RouteTable
// and RouteSegmentTable.

#include "data/dialog_registry.h"
#include "entry/trip/route_editor.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace ledgrix::entry {

class TEditRoute : public QDialog, public data::EditRouteView {
    Q_OBJECT
public:
    explicit TEditRoute(QWidget* owner = nullptr);
    ~TEditRoute() override;

    RouteEditor& editor() { return m_route; }

    QLineEdit* iSearch = nullptr;
    ui::DatasetNavigator* dbNav = nullptr;
    ui::DatasetGrid* routeGrid = nullptr;
    QTabWidget* RouteEdit = nullptr;
    QWidget* PageRouteEdit = nullptr;
    QWidget* PageSegmentEdit = nullptr;
    QLineEdit* RouteKeyEdit = nullptr;
    QLineEdit* RouteDescEdit = nullptr;
    QPlainTextEdit* RouteCommentsEdit = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    QLineEdit* RouteSegNumberEdit = nullptr;
    QComboBox* routeSegStateLookup = nullptr;
    QLineEdit* RouteSegDescEdit = nullptr;
    QLineEdit* TaxableLoadedEdit = nullptr;
    QLineEdit* TaxableEmptyEdit = nullptr;
    QLineEdit* NonTaxableLoadedEdit = nullptr;
    QLineEdit* NonTaxableEmptyEdit = nullptr;
    QPushButton* rsAddBtn = nullptr;
    QPushButton* rsEditBtn = nullptr;
    QPushButton* rsDelBtn = nullptr;
    QPushButton* rsSaveBtn = nullptr;
    QPushButton* rsCloseBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* RouteEditStatusBar = nullptr;

    void AddBtnClick() { m_route.addRoute(); }
    void EditBtnClick() { m_route.editRoute(); }
    void DelBtnClick() { m_route.delRoute(); }
    void SaveBtnClick();
    void closeBtnClick();
    void rsAddBtnClick() { m_route.addSegment(); }
    void rsEditBtnClick() { m_route.editSegment(); }
    void rsDelBtnClick() { m_route.delSegment(); }
    void rsSaveBtnClick();
    void rsCloseBtnClick();
    // "route" or "segment".
    void SetGridColumns(const QString& which);

    // The RouteKey when the route's edit began.
    QString OriginalRouteKey() const { return m_route.originalRouteKey(); }

    // data::EditRouteView
    bool isVisible() const override { return QDialog::isVisible(); }
    QString routeSegNumberText() const override { return m_route.segNumberText(); }
    void setRouteSegNumberText(const QString& text) override { m_route.showSegNumber(text); }
    void setOriginalRouteKey(const QString& key) override { m_route.setOriginalRouteKey(key); }
    QString segmentRouteKey() const override { return m_route.segmentRouteKey(); }

    void reject() override { closeBtnClick(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RouteEditChange(int index);
    void bindTo(bool segmentsShown);

    RouteEditor m_route;
    int m_page = 0;
    bool m_shown = false;
    ui::EditorKeys m_keys;
    data::DialogRegistration<data::EditRouteView> m_registration{this};
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditRoute* EditRoute = nullptr;

}  // namespace ledgrix::entry
