#pragma once
// Choice of a state tax return (Report > Tax Reports > State Tax Reports):
// the stored state calculation sets listed on the shared query `adhoc` (the
// most recent set of each state, or every set), Print previews the return of
// the highlighted set. The state tax dialog creates the picker without
// showing it, only to print the return of a set it has just written.
//
// The five print routines read the set (state_tax_return_data.h) and preview
// the state's form; they throw eDBTaxReportError when the set cannot be
// printed. Print from the list turns every such failure into the one box
// "No taxes were calculated for that state".

#include <QDialog>
#include <cstdint>
#include <optional>

class QPushButton;
class QStatusBar;

namespace ledgrix::ui {
class DatasetGrid;
}

namespace ledgrix::tax {

extern const QString NoStateCalculationsText;  // "There are no calculated state taxes.  You must calculate ..."
extern const QString NoStateTaxesText;         // "No taxes were calculated for that state"

class TselectStateTaxReport : public QDialog {
    Q_OBJECT
public:
    explicit TselectStateTaxReport(QWidget* owner = nullptr);
    ~TselectStateTaxReport() override;

    // ---- handlers
    void FormActivate();
    void RestrictBtnClick();
    void printBtnClick();
    void delBtnClick();
    // Fills the list: most recent set of each state (`mostRecent`) or every set.
    void BuildStateQuery(bool mostRecent);

    // ---- the returns of one set
    void DoPrintOregonTaxReport(std::int32_t id);
    void DoPrintIdahoTaxReport(std::int32_t id);
    void DoPrintKentuckyTaxReport(std::int32_t id);
    void DoPrintNewMexicoTaxReport(std::int32_t id);
    // `taxYear` is the year the return prints as its tax year.
    void DoPrintNewYorkTaxReport(std::int32_t id, int taxYear);

    // The highlighted set (StateId, ID, TaxYear); nullopt when the list is empty or closed.
    struct ListedSet {
        QString stateId;
        std::int32_t id = 0;
        int taxYear = 0;
    };
    std::optional<ListedSet> highlighted() const;
    // 1 while the most recent sets are listed, 0 while all are (RestrictBtn's tag).
    int listMode() const { return m_listMode; }

    ui::DatasetGrid* CalcIdList = nullptr;
    QPushButton* RestrictBtn = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    QPushButton* delBtn = nullptr;
    QStatusBar* statusBar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void releaseList();
    void printSet(const ListedSet& set);
    int m_listMode = 1;
    std::optional<ListedSet> m_lastPrinted;
};

// The dialog while a command shows it; nullptr otherwise.
inline TselectStateTaxReport* selectStateTaxReport = nullptr;

}  // namespace ledgrix::tax
