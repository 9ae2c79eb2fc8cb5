/*
 * Builds the trailer form as a grid of captioned controls bound to fields of the shared
 * TrailerTable. Local helpers in the constructor create each control, store it in its member and
 * bind it, and a row helper places it beside its caption. Decisions about the record belong to
 * m_trailer: the current id, whether the group box is usable and what an insert does. The
 * overrides at the end pass those questions on and leave the rest to MasterEditorForm.
 */
#include "entry/edit_trailer.h"

#include "data/data_module.h"
#include "entry/company_editor.h"
#include "platform/ui/field_binding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace ledgrix::entry {

// The base is constructed first and receives m_trailer before that member's constructor has run,
// so the base constructor may hold on to it but not use it.
TEditTrailer::TEditTrailer(QWidget* owner)
    : MasterEditorForm(m_trailer, owner), m_trailer(globalPreferencesTarget()) {
    setObjectName(QStringLiteral("EditTrailer"));
    setWindowTitle(QStringLiteral("Trailer Edit"));
    db::Table& t = data::zynDataModule().TrailerTable;

    Texts texts;
    texts.heading = QStringLiteral("Trailer Edit");
    texts.searchLabel = QStringLiteral("Searc&h");
    QGridLayout* grid = buildFrame(texts,
                                   {{QStringLiteral("TrailerId"), QStringLiteral("Trailer ID")},
                                    {QStringLiteral("Make"), QString()},
                                    {QStringLiteral("Model"), QString()},
                                    {QStringLiteral("FuelType"), QStringLiteral("Fuel Type")},
                                    {QStringLiteral("DateAcquired"), QStringLiteral("Date Acquired")},
                                    {QStringLiteral("AcquisitionType"), QStringLiteral("Acquisition Type")},
                                    {QStringLiteral("Type"), QStringLiteral("Trailer Type")}},
                                   TrailerEditStatusBar, QStringLiteral("TrailerEditStatusBar"));

    // Creates a line edit, hands it back through the member reference and binds it to the named
    // field. The object name and the field name are given separately, as with TrailerMakeEdit,
    // which edits the field Make.
    auto edit = [&](QLineEdit*& e, const char* name, const char* field, bool capitals) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        auto* b = new ui::EditBinding(e, t, QString::fromLatin1(field));
        if (capitals)
            b->setCharCase(ui::EditBinding::CharCase::Upper);
        return e;
    };
    auto date = [&](QLineEdit*& e, const char* name, const char* field) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        new ui::DateEditBinding(e, t, QString::fromLatin1(field));
        return e;
    };
    // items holds the texts shown and values the codes behind them, matched by position. In the
    // fuel list, Diesel is second and so is its code D; inserting an entry in one list only would
    // shift every later pair.
    auto combo = [&](QComboBox*& c, const char* name, const char* field, const QStringList& items,
                     const QStringList& values) {
        c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        new ui::ComboBinding(c, t, QString::fromLatin1(field), items, values);
        return c;
    };
    // Adds one grid row: caption on the left, controls in a horizontal box on the right. The list
    // must not be empty, since its first control becomes the buddy that the caption's & shortcut
    // focuses.
    auto line = [&](int row, const char* caption, std::initializer_list<QWidget*> controls) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        grid->addWidget(label, row, 0);
        auto* box = new QHBoxLayout;
        for (QWidget* c : controls)
            box->addWidget(c);
        grid->addLayout(box, row, 1);
        label->setBuddy(*controls.begin());
    };

    line(0, "Trailer &ID", {edit(TrailerIdEdit, "TrailerIdEdit", "TrailerId", true)});
    line(1, "Ma&ke", {edit(TrailerMakeEdit, "TrailerMakeEdit", "Make", true)});
    line(2, "&Model", {edit(TrailerModelEdit, "TrailerModelEdit", "Model", true)});
    line(3, "Fuel &Type",
         {combo(FuelTypeSelect, "FuelTypeSelect", "FuelType",
                {QStringLiteral("None"), QStringLiteral("Diesel"), QStringLiteral("Gasoline"),
                 QStringLiteral("Propane")},
                {QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("G"), QStringLiteral("P")})});
    line(4, "&Date Acquired", {date(DateAcquireEdit, "DateAcquireEdit", "DateAcquired")});
    // Texts and codes both come from TrailerEditor, so the trailer types are maintained there and
    // not in this form.
    line(5, "Trailer T&ype",
         {combo(TrailerTypeEdit, "TrailerTypeEdit", "Type", TrailerEditor::typeItems(), TrailerEditor::typeCodes())});
    line(6, "&Acquisition Type",
         {combo(AcquisitionTypeSelect, "AcquisitionTypeSelect", "AcquisitionType",
                {QStringLiteral("Purchase"), QStringLiteral("Lease"), QStringLiteral("Owner-Operator")},
                {QStringLiteral("P"), QStringLiteral("L"), QStringLiteral("O")})});
    // A multi-line box with its own binding, so it is set up by hand instead of through edit. The
    // caption reads Notes, but the field is Comments.
    NotesEdit = new QPlainTextEdit(this);
    NotesEdit->setObjectName(QStringLiteral("NotesEdit"));
    new ui::MemoBinding(NotesEdit, t, QStringLiteral("Comments"));
    line(7, "Notes", {NotesEdit});
    line(8, "Group", {edit(GroupEdit, "GroupEdit", "GroupCode", true)});
    line(9, "&VIN", {edit(TrailerVINEdit, "TrailerVINEdit", "Vin", true)});
    line(10, "Active",
         {combo(ActiveFlagEdit, "ActiveFlagEdit", "ActiveFlag", {QStringLiteral("Yes"), QStringLiteral("No")},
                {QStringLiteral("Y"), QStringLiteral("N")})});
    // The captions say Start and Terminate; the fields behind them are AvailableFromDate and
    // AvailableToDate.
    line(11, "Start / &Terminate Dates",
         {date(AvailableFromDateEdit, "AvailableFromDateEdit", "AvailableFromDate"),
          date(AvailableToDateEdit, "AvailableToDateEdit", "AvailableToDate")});
    // A label rather than an edit box, so the record key can be read but not changed here.
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    new ui::LabelBinding(DBText1, t, QStringLiteral("TrailerKey"));
    line(12, "Key", {DBText1});

    // Called after the last control has been created.
    watchKeys();
}

// m_trailer is gone before the base class destructor runs, and the child widgets are deleted after
// that, so nothing in their teardown may call it.
TEditTrailer::~TEditTrailer() = default;

// Returns the text in the box, which can be ahead of the table while an edit is in progress.
QString TEditTrailer::trailerIdText() const { return TrailerIdEdit->text(); }

// The id passed in is not used. The current record's id becomes the original one, so position the
// table on the trailer first.
void TEditTrailer::setOriginalTrailerId(const QString& id) {
    (void)id;
    m_trailer.setOriginalId(m_trailer.currentId());
}

// The group box is refreshed on each show, before the base handler runs, so it reflects what
// m_trailer answers at that time.
void TEditTrailer::showEvent(QShowEvent* event) {
    GroupEdit->setEnabled(m_trailer.groupEnabled());
    MasterEditorForm::showEvent(event);
}

// The trailer id is the key box here, so it takes the focus.
void TEditTrailer::focusKeyBox() { TrailerIdEdit->setFocus(); }

// Insert goes to m_trailer alone and the base handler does not see it; the other buttons keep the
// base behaviour. Anything the base should also do on an insert has to be called from this branch.
void TEditTrailer::navigatorClicked(ui::DatasetNavigator::Button button) {
    if (button == ui::DatasetNavigator::Button::Insert)
        m_trailer.navigatorInserted();
    else
        MasterEditorForm::navigatorClicked(button);
}

}  // namespace ledgrix::entry
