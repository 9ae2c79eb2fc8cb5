#pragma once
// The open dialogs that the data module's rules reach into.
//
// The data layer includes no widget header: each entry dialog that a rule
// talks to implements one small interface below and registers itself (with a
// DialogRegistration member) while it exists. A rule asks the registry for the
// interface and gets it only while the dialog is registered and visible; a
// dialog that is absent or hidden is left alone.

#include <QString>
#include <cstdint>
#include <map>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ledgrix::data {

// What every registered dialog answers.
class OpenDialog {
public:
    virtual ~OpenDialog() = default;
    virtual bool isVisible() const = 0;
};

// Pages of the trip entry dialog's page control `TripItems`.
enum class TripPage {
    Trip,          // PageTripItems "Trip"
    Mileage,       // PageMileageItems "Mileage"
    Fuel,          // PageFuelExpense "Fuel"
    RoadExpense,   // PageRoadExpense "Other Road Expenses"
    Revenue,       // PageRevenueItems "Revenue"
    TripRecap,     // PageTripRecap "Trip Recap"
    TripList,      // PageTripList "Trip List"
    TripOptions,   // PageTripOptions "Trip Options"
};

// The trip entry dialog `TEditTrip`.
class EditTripView : public OpenDialog {
public:
    virtual TripPage activePage() const = 0;
    // The inner page control `Mileage` shows its mileage-scheme page.
    virtual bool mileageSchemePageActive() const = 0;

    // Members the rules read and write.
    virtual bool detailEntryAllowed() const = 0;      // DetailEntryAllowed
    virtual bool tripInserting() const = 0;           // TripInserting
    virtual void setTripInserting(bool on) = 0;
    virtual void setTripListKey(std::int32_t key) = 0;           // TripListKey
    virtual void setLastChangedField(const QString& name) = 0;   // LastChangedField
    virtual void setDriversChanged(bool on) = 0;      // DriversChanged
    virtual void setTrailersChanged(bool on) = 0;     // TrailersChanged

    // Trip page controls.
    virtual void showTripNumber(std::int32_t tripKey) = 0;       // TripNumberEdit
    virtual QString startOdometerText() const = 0;               // StartOdometerEdit
    virtual QString endOdometerText() const = 0;                 // EndOdometerEdit
    virtual void setTotalMilesText(const QString& text) = 0;     // TotalMiles label
    virtual bool selectTrailerGridVisible() const = 0;           // SelectTrailerGrid
    // AddDriversToGrid and AddTrailersToGrid for the trip (the pick grids).
    virtual void loadPickGrids(std::int32_t tripKey) = 0;

    // TEditTrip.MileageInfoLabels with the labels of `page` (Mileage: the ms
    // labels, RoadExpense: the ore labels, Revenue: the rev labels).
    virtual void showMileageInfo(TripPage page) = 0;
    // Focus to the Add button of the Fuel, RoadExpense or Revenue page.
    virtual void focusAddButton(TripPage page) = 0;

    // FuelDriverLookup: shown items with a parallel list of values.
    virtual void setFuelDriverItems(const std::vector<std::pair<QString, QString>>& shownAndValue) = 0;
    virtual std::vector<QString> fuelDriverValues() const = 0;
    virtual void selectFuelDriver(int index) = 0;  // -1: no entry selected
    virtual QString selectedFuelDriverValue() const = 0;  // "" when none is selected
    // ItemCodeLookup's selected value ("" when none is selected).
    virtual QString selectedItemCodeValue() const = 0;
};

// The driver editor `TEditDriver`.
class EditDriverView : public OpenDialog {
public:
    virtual QString lastNameText() const = 0;
    virtual QString firstNameText() const = 0;
    virtual QString middleNameText() const = 0;
    virtual void setOriginalDriverName(const QString& name) = 0;
};

// The tractor editor `TEditTruck`.
class EditTruckView : public OpenDialog {
public:
    // The tractor ID the record holds as its edit begins is its original ID.
    virtual void setOriginalTruckId() = 0;
};

// The trailer editor `TEditTrailer`.
class EditTrailerView : public OpenDialog {
public:
    // The trailer ID the record holds as its edit begins is its original ID.
    virtual void setOriginalTrailerId() = 0;
};

// The trip code editor `TEditItemCodes`.
class EditItemCodesView : public OpenDialog {
public:
    virtual bool editingAllowed() const = 0;
};

// The route editor `TEditRoute`.
class EditRouteView : public OpenDialog {
public:
    virtual QString routeSegNumberText() const = 0;              // RouteSegNumberEdit
    virtual void setRouteSegNumberText(const QString& text) = 0;
    virtual void setOriginalRouteKey(const QString& key) = 0;
    // The route whose segments the segment page shows ("" off that page).
    virtual QString segmentRouteKey() const = 0;
};

// Dialogs whose visibility alone matters to the rules.
class EditStateView : public OpenDialog {};        // state tax agency editor `TEditState`
class EditTruckRatesView : public OpenDialog {};   // truck rate list `TEditTruckRates`
class EditRatesView : public OpenDialog {};        // pending rate set editor `TEditRates`

// The updated-rates editor `TeditUpdateRates`.
class EditUpdateRatesView : public OpenDialog {
public:
    // `editTaxRateGrid` is the dialog's active control.
    virtual bool rateGridIsActiveControl() const = 0;
    virtual void setRatesEdited(bool on) = 0;
};

// The state weight-distance calculation dialog `TCalculateStateTaxesForm`.
class CalculateStateTaxesView : public OpenDialog {
public:
    virtual bool statePicked() const = 0;
    // rgCalcPeriod: "Annually", "Monthly", "Quarterly".
    virtual int calcPeriodItemCount() const = 0;
    virtual void setCalcPeriodIndex(int index) = 0;
};

class DialogRegistry {
public:
    // Registers `dialog` as the open instance of interface T (replacing any).
    template <class T>
    void add(T* dialog) {
        m_dialogs[std::type_index(typeid(T))] = dialog;
    }
    // Removes `dialog` when it is the registered instance of T.
    template <class T>
    void remove(T* dialog) {
        auto it = m_dialogs.find(std::type_index(typeid(T)));
        if (it != m_dialogs.end() && it->second == dialog)
            m_dialogs.erase(it);
    }
    // The registered instance of T, visible or not; nullptr when none.
    template <class T>
    T* find() const {
        auto it = m_dialogs.find(std::type_index(typeid(T)));
        return it == m_dialogs.end() ? nullptr : static_cast<T*>(it->second);
    }
    // The registered instance of T while it is visible; nullptr otherwise.
    template <class T>
    T* visible() const {
        T* dialog = find<T>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

private:
    std::map<std::type_index, OpenDialog*> m_dialogs;
};

// The program's registry of open dialogs.
DialogRegistry& dialogRegistry();

// Registers a dialog for its lifetime: a dialog holds one as a member built
// with `this` (as its interface type).
template <class T>
class DialogRegistration {
public:
    explicit DialogRegistration(T* dialog, DialogRegistry& registry = dialogRegistry())
        : m_dialog(dialog), m_registry(registry) {
        m_registry.add<T>(m_dialog);
    }
    ~DialogRegistration() { m_registry.remove<T>(m_dialog); }
    DialogRegistration(const DialogRegistration&) = delete;
    DialogRegistration& operator=(const DialogRegistration&) = delete;

private:
    T* m_dialog;
    DialogRegistry& m_registry;
};

}  // namespace ledgrix::data
