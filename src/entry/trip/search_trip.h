#pragma once
// The trip search dialog (caption "Search for Trip"): lists trips by number,
// by part of the Trip ID, or by tractor, driver or trailer within a range of
// start dates, and moves the trip table to the trip picked. Its queries are
// TripSearch's.

#include "data/data_module.h"
#include "entry/trip/trip_search.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ledgrix::ui {
class DatasetGrid;
class DatasetNavigator;
}

namespace ledgrix::entry {

class TSearchTrip final : public QDialog {
    Q_OBJECT
public:
    explicit TSearchTrip(data::TzynDataModule& module, QWidget* owner = nullptr);
    ~TSearchTrip() override;

    void FormShow();
    void InitialQuery();
    void searchByTripBtnClick();
    void searchByTripIdBtnClick();
    void searchByTractorBtnClick();
    void searchByDriverBtnClick();
    void searchByTrailerBtnClick();
    void resetSearchBtnClick();
    // Select and Close, Esc and a double click: the trip table goes to the
    // listed trip and the dialog closes.
    void CloseBtnClick();
    void BitBtn1Click();

    ui::DatasetGrid* TripGrid = nullptr;
    ui::DatasetNavigator* DBNavigator1 = nullptr;
    QLineEdit* ISearchField = nullptr;
    QPushButton* searchByTripBtn = nullptr;
    QLineEdit* IDSearchField = nullptr;
    QPushButton* searchByTripIdBtn = nullptr;
    QComboBox* TruckListCombo = nullptr;
    QLineEdit* TSrchStDate = nullptr;
    QLineEdit* TSrchEnDate = nullptr;
    QPushButton* searchByTractorBtn = nullptr;
    QComboBox* DriverListCombo = nullptr;
    QLineEdit* DSrchStDate = nullptr;
    QLineEdit* DSrchEnDate = nullptr;
    QPushButton* searchByDriverBtn = nullptr;
    QComboBox* TrailerListCombo = nullptr;
    QLineEdit* TrSrchStDate = nullptr;
    QLineEdit* TrSrchEnDate = nullptr;
    QPushButton* searchByTrailerBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* resetSearchBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void showList();
    void fillMasterCombo(QComboBox* combo, db::Table& table, const char* idField);
    void followMasterCombo(QComboBox* combo, db::Table& table, const char* idField);

    data::TzynDataModule& m_module;
    TripSearch m_search;
    QString m_savedTruckIndexName;  // SavedTruckIndexName
    bool m_shown = false;
};

}  // namespace ledgrix::entry
