/*
 * Builds the company dialog, with company data on the left and preference tabs on the right, and
 * joins the controls to fields of CompanyTable through bindings. The rules are left to m_editor;
 * the dialog hands it the chosen directory, folder or name. The first show prepares the row. Save,
 * Cancel and reject() lead through done(), where m_editor.closeCheck() can keep the dialog open.
 * Keys pass through eventFilter, which offers them to m_keys before the phone and fax rule.
 */
#include "entry/master/edit_company.h"
#include "platform/ui/status_bar_target.h"

#include "data/data_module.h"
#include "entry/master/phone_box.h"
#include "entry/master/state_code_box.h"
#include "platform/db/errors.h"
#include "platform/ui/radio_group_box.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/file_listing.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/message_service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditCompany::TEditCompany(QWidget* owner)
    : QDialog(owner),
      m_editor(data::zynDataModule().CompanyTable, companyEditorMemory(), globalPreferencesTarget()),
      m_keys(this) {
    setObjectName(QStringLiteral("EditCompany"));
    setWindowTitle(QStringLiteral("Company Information Edit"));

    auto* layout = new QHBoxLayout(this);
    auto* companyPanel = new QWidget(this);
    auto* preferencePanel = new QWidget(this);
    layout->addWidget(companyPanel, 1);
    layout->addWidget(preferencePanel, 1);
    // The panels have to be built first: m_keys copies the EditCompanyStatusBar pointer below, the
    // conflict words are taken from the form, and the key filter goes on the widgets that exist by
    // then.
    buildCompanyPanel(companyPanel);
    buildPreferencePages(preferencePanel);
    m_keys.edit = [this] { m_editor.editEntry(); };
    m_keys.save = [this] { m_editor.saveEntry(); };
    m_keys.cancel = [this] { m_editor.cancelEntry(); };
    // Goes through the button, so the key has the same effect as a mouse click and does nothing
    // while the button is disabled.
    m_keys.close = [this] { closeBtn->click(); };
    m_keys.statusBar = EditCompanyStatusBar;
    // A refused save is told in the words of the buttons the clerk has.
    m_editor.setConflictWords(data::FieldWords(ui::formFields(*this, data::zynDataModule().CompanyTable)),
                              {QStringLiteral("press Save and Exit again"), QStringLiteral("Cancel and Exit")});

    // The dialog sees its keys before any of its controls does.
    installEventFilter(this);
    // findChildren searches the whole tree, so it reaches the controls on the tab pages too; those
    // have a parent inside the dialog since addTab took them over.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

TEditCompany::~TEditCompany() = default;

// ---- building

void TEditCompany::buildCompanyPanel(QWidget* panel) {
    db::Table& company = data::zynDataModule().CompanyTable;
    auto* box = new QVBoxLayout(panel);
    box->addWidget(ui::headingLabel(QStringLiteral("Company Information Edit"), panel));

    auto* grid = new QGridLayout;
    box->addLayout(grid);
    // Creates the control, stores it in the member passed by reference and returns it, so the call
    // can sit inside addWidget. Qt's default tab order follows creation, so the order of these
    // calls is also the order in which Tab visits the boxes.
    auto edit = [&](QLineEdit*& control, const char* name, const char* field, const QString& tip) {
        control = new QLineEdit(panel);
        control->setObjectName(QString::fromLatin1(name));
        ui::setHint(control, tip);
        new ui::EditBinding(control, company, QString::fromLatin1(field));
        return control;
    };
    auto stateCombo = [&](QComboBox*& control, const char* name, const char* field) {
        control = new QComboBox(panel);
        control->setObjectName(QString::fromLatin1(name));
        ui::setHint(control, QStringLiteral("Select the state in which the company is located"));
        bindStateCodes(control, company, QString::fromLatin1(field));
        return control;
    };
    auto label = [&](const char* text, int row, int column) {
        grid->addWidget(new QLabel(QString::fromUtf8(text), panel), row, column);
    };

    label("Company Name", 0, 0);
    // Row 0, column 1, one row high and three columns wide: the box covers columns 1 to 3, so its
    // right edge lines up with the second box of the paired rows such as Phone and Fax.
    grid->addWidget(edit(CompanyNameEdit, "CompanyNameEdit", "Name", QStringLiteral("Enter the company name")), 0, 1,
                    1, 3);
    label("Address", 1, 0);
    grid->addWidget(edit(Address1Edit, "Address1Edit", "Address1", QStringLiteral("Enter the first address line")),
                    1, 1, 1, 3);
    label("Address", 2, 0);
    grid->addWidget(
        edit(Address2Edit, "Address2Edit", "Address2", QStringLiteral("Enter the second address line (if any)")), 2,
        1, 1, 3);
    label("City State, Zip", 3, 0);
    // The three controls get a line of their own inside columns 1 to 3, so their 3:1:2 stretch
    // does not set the widths of the grid columns.
    auto* cityLine = new QHBoxLayout;
    cityLine->addWidget(edit(CityEdit, "CityEdit", "City", QStringLiteral("Enter the city name")), 3);
    cityLine->addWidget(stateCombo(StateSelect, "StateSelect", "State"), 1);
    cityLine->addWidget(edit(ZipCodeEdit, "ZipCodeEdit", "Zip", QStringLiteral("Enter the zip/postal code")), 2);
    grid->addLayout(cityLine, 3, 1, 1, 3);
    label("Phone", 4, 0);
    grid->addWidget(edit(PhoneEdit, "PhoneEdit", "Phone", QStringLiteral("Enter the phone number")), 4, 1);
    label("Fax", 4, 2);
    grid->addWidget(edit(FaxEdit, "FaxEdit", "Fax", QStringLiteral("Enter the fax number")), 4, 3);
    label("Email", 5, 0);
    grid->addWidget(edit(EmailEdit, "EmailEdit", "Email", QStringLiteral("Enter the email address")), 5, 1, 1, 3);
    label("Fed ID #", 6, 0);
    grid->addWidget(edit(FedIDEdit, "FedIDEdit", "FedIdNo", QStringLiteral("Enter the Federal ID number")), 6, 1);
    label("IFTA Acct. No.", 6, 2);
    grid->addWidget(edit(IFTANumberEdit, "IFTANumberEdit", "IFTANumber", QStringLiteral("Enter the IFTA Number")),
                    6, 3);
    label("Owner Name", 7, 0);
    grid->addWidget(
        edit(OwnerNameEdit, "OwnerNameEdit", "OwnerName", QStringLiteral("Enter the company owner name")), 7, 1, 1, 3);
    label("ICC #", 8, 0);
    grid->addWidget(edit(ICCNumberEdit, "ICCNumberEdit", "ICCNumber", QStringLiteral("Enter the ICC number")), 8, 1);
    label("Base State", 8, 2);
    grid->addWidget(stateCombo(BaseStateLookupCombo, "BaseStateLookupCombo", "BaseState"), 8, 3);
    // label() sets no buddy, so the combo is given its name for screen readers here.
    BaseStateLookupCombo->setAccessibleName(QStringLiteral("Base State"));
    box->addStretch(1);

    auto* buttons = new QHBoxLayout;
    closeBtn = new QPushButton(QStringLiteral("&Save and Exit"), panel);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setDefault(true);
    cancelBtn = new QPushButton(QStringLiteral("&Cancel and Exit"), panel);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &TEditCompany::closeBtnClick);
    connect(cancelBtn, &QPushButton::clicked, this, &TEditCompany::cancelBtnClick);
    buttons->addWidget(closeBtn);
    buttons->addWidget(cancelBtn);
    box->addLayout(buttons);

    EditCompanyStatusBar = ui::newStatusBar(panel, QStringLiteral("EditCompanyStatusBar"));
    box->addWidget(EditCompanyStatusBar);
}

void TEditCompany::buildPreferencePages(QWidget* panel) {
    auto* box = new QVBoxLayout(panel);
    box->addWidget(ui::headingLabel(QStringLiteral("Preferences"), panel));
    CoOptions = new QTabWidget(panel);
    CoOptions->setObjectName(QStringLiteral("CoOptions"));
    // The three page tabs show side by side in full, never behind scroll arrows.
    CoOptions->setUsesScrollButtons(false);
    CoOptions->setElideMode(Qt::ElideNone);
    box->addWidget(CoOptions, 1);
    // The pages are created without a parent; addTab below gives them to CoOptions, which then
    // owns them. inputPage is kept so that showEvent can select it.
    inputPage = buildInputPage();
    reportPage = buildReportPage();
    systemPage = buildSystemPage();
    CoOptions->addTab(inputPage, QStringLiteral("Input Preferences"));
    CoOptions->addTab(reportPage, QStringLiteral("Report Preferences"));
    CoOptions->addTab(systemPage, QStringLiteral("Directories"));
    EditPreferencesStatusBar = ui::newStatusBar(panel, QStringLiteral("EditPreferencesStatusBar"));
    box->addWidget(EditPreferencesStatusBar);
}

QWidget* TEditCompany::buildInputPage() {
    db::Table& company = data::zynDataModule().CompanyTable;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("inputPage"));
    auto* box = new QVBoxLayout(page);
    auto check = [&](QCheckBox*& control, const char* name, const char* field, const char* caption,
                     const QString& tip) {
        control = new QCheckBox(QString::fromUtf8(caption), page);
        control->setObjectName(QString::fromLatin1(name));
        ui::setHint(control, tip);
        new ui::CheckBinding(control, company, QString::fromLatin1(field));
        box->addWidget(control);
    };
    auto radio = [&](ui::RadioGroupBox*& control, const char* name, const char* field, const char* caption,
                     const QStringList& items, const QStringList& letters, const QString& tip) {
        control = new ui::RadioGroupBox(QString::fromUtf8(caption), items, page);
        control->setObjectName(QString::fromLatin1(name));
        ui::setHint(control, tip);
        for (int i = 0; i < control->itemCount(); ++i)
            ui::setHint(control->item(i), tip);
        // Letters and items pair up by position, so the two lists need the same length and order:
        // for the group code, item 1 "Trailer" goes with "L" and item 2 "Tractor" with "T".
        new ui::RadioGroupBinding(control->buttons(), company, QString::fromLatin1(field), letters);
        box->addWidget(control);
    };

    check(NewTripNoEdit, "NewTripNoEdit", "CreateTripNoAutomatically", "Create new Trip # Automatically",
          QStringLiteral("If checked, system will create trip numbers automatically"));
    check(SkipOdometerEdit, "SkipOdometerEdit", "SkipOdometerOnTrip", "Skip odometer reading entry fields",
          QStringLiteral("If checked, odometer fields on trip input will be skipped"));
    check(AutoInsertEdit, "AutoInsertEdit", "DataEntryAutoInsert", "Auto insert in Trip Entry",
          QStringLiteral("If selected data entry forms start in insert mode"));
    check(CheckFuelAgainstMileage, "CheckFuelAgainstMileage", "ckFuelAgainstMileage",
          "Check fuel against mileage entry", QStringLiteral("If selected data entry forms start in insert mode"));
    radio(DefaultMileageEntryEdit, "DefaultMileageEntryEdit", "DefaultMileageEntryType", "Default &Mileage Entry Type",
          {QStringLiteral("Mileage"), QStringLiteral("Odometer Leaving State"), QStringLiteral("Route")},
          CompanyEditor::mileageEntryLetters(),
          QStringLiteral("Select the default mileage scheme for trips -- you can still use the other two when "
                         "entering trips"));
    radio(GroupCodeFromEdit, "GroupCodeFromEdit", "GroupCodeFrom", "Retrieve &Group Code from",
          {QStringLiteral("Driver"), QStringLiteral("Trailer"), QStringLiteral("Tractor")},
          CompanyEditor::groupCodeLetters(), QStringLiteral("Select which table from which to retrieve group code"));
    radio(UseDateEdit, "UseDateEdit", "TaxCalculationDate", "&Date to use for tax calculation",
          {QStringLiteral("Trip Start Date"), QStringLiteral("Trip End Date")}, CompanyEditor::taxDateLetters(),
          QStringLiteral("Select which date to use in tas calculations"));
    box->addStretch(1);

    // The bindings have written the fields by the time these run.
    connect(SkipOdometerEdit, &QCheckBox::clicked, this, [this] { m_editor.skipOdometerClicked(); });
    // Placed below the check() and radio() calls, which create the controls and their bindings.
    // clicked and idClicked report clicks and not setChecked(), so a button ticked from code does
    // not start a rule through these connections.
    connect(DefaultMileageEntryEdit->buttons(), &QButtonGroup::idClicked, this,
            [this](int) { m_editor.mileageEntryChanged(); });
    return page;
}

QWidget* TEditCompany::buildReportPage() {
    db::Table& company = data::zynDataModule().CompanyTable;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("reportPage"));
    auto* box = new QVBoxLayout(page);
    DBRadioGroup1 = new ui::RadioGroupBox(QStringLiteral("Print Mode"),
                                      {QStringLiteral("Portrait"), QStringLiteral("Landscape")}, page);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    new ui::RadioGroupBinding(DBRadioGroup1->buttons(), company, QStringLiteral("PrintMode"),
                              CompanyEditor::printModeLetters());
    box->addWidget(DBRadioGroup1);
    DBCheckBox2 = new QCheckBox(QStringLiteral("Report Full State Name on IFTA Report"), page);
    DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
    new ui::CheckBinding(DBCheckBox2, company, QStringLiteral("ReportFullStateName"));
    box->addWidget(DBCheckBox2);
    DBCheckBox1 = new QCheckBox(QStringLiteral("Report Fuel Type on IFTA Report"), page);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    new ui::CheckBinding(DBCheckBox1, company, QStringLiteral("ReportFuelType"));
    box->addWidget(DBCheckBox1);
    box->addStretch(1);
    return page;
}

QWidget* TEditCompany::buildSystemPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("systemPage"));
    auto* box = new QVBoxLayout(page);

    rgWhichDir = new ui::RadioGroupBox(QStringLiteral("Select or Create which directory:"),
                                   {QStringLiteral("Temporary Directory"), QStringLiteral("Default Data Location")},
                                   page);
    rgWhichDir->setObjectName(QStringLiteral("rgWhichDir"));
    // The ticked item, the label and the binding start on TemporaryDirectory in three separate
    // places and have to agree; after that rgWhichDirClick keeps the label and the binding in step
    // with the clicked item.
    rgWhichDir->item(CompanyEditor::TemporaryDirectory)->setChecked(true);
    connect(rgWhichDir->buttons(), &QButtonGroup::idClicked, this, &TEditCompany::rgWhichDirClick);
    box->addWidget(rgWhichDir);

    whichDirLabel = new QLabel(CompanyEditor::pathLabel(CompanyEditor::TemporaryDirectory), page);
    whichDirLabel->setObjectName(QStringLiteral("whichDirLabel"));
    box->addWidget(whichDirLabel);
    TempPathEdit = new QLineEdit(page);
    TempPathEdit->setObjectName(QStringLiteral("TempPathEdit"));
    ui::setHint(TempPathEdit, QStringLiteral("Enter the path for temporary files"));
    box->addWidget(TempPathEdit);
    bindPathEdit(CompanyEditor::TemporaryDirectory);

    createNewDirBtn = new QPushButton(QStringLiteral("Create a new directory named..."), page);
    createNewDirBtn->setObjectName(QStringLiteral("createNewDirBtn"));
    connect(createNewDirBtn, &QPushButton::clicked, this, &TEditCompany::createNewDirBtnClick);
    box->addWidget(createNewDirBtn);
    // Not bound to a field; the name is read when the create button is clicked.
    newDirNameEdit = new QLineEdit(page);
    newDirNameEdit->setObjectName(QStringLiteral("newDirNameEdit"));
    box->addWidget(newDirNameEdit);

    // setModel does not give the tree ownership of the model, so the model is created with the
    // dialog passed in.
    m_dirModel = ui::newFolderModel(this);
    tempPathDirTree = new QTreeView(page);
    tempPathDirTree->setObjectName(QStringLiteral("tempPathDirTree"));
    tempPathDirTree->setModel(m_dirModel);
    for (int column = 1; column < m_dirModel->columnCount(); ++column)
        tempPathDirTree->hideColumn(column);
    tempPathDirTree->header()->hide();
    box->addWidget(tempPathDirTree, 1);

    usePathBtn = new QPushButton(QStringLiteral("Use Highlighted Path"), page);
    usePathBtn->setObjectName(QStringLiteral("usePathBtn"));
    connect(usePathBtn, &QPushButton::clicked, this, &TEditCompany::usePathBtnClick);
    box->addWidget(usePathBtn);
    return page;
}

void TEditCompany::bindPathEdit(int whichDir) {
    // One edit box serves both path fields. The old binding goes first, so that the box is not
    // tied to two fields at once.
    delete m_pathBinding;
    m_pathBinding = new ui::EditBinding(TempPathEdit, data::zynDataModule().CompanyTable,
                                        CompanyEditor::pathFieldName(whichDir));
}

// ---- directories

QString TEditCompany::highlightedFolder() const {
    const QModelIndex current = tempPathDirTree->currentIndex();
    // An empty string stands for no highlighted folder. useHighlightedPath() then returns without
    // storing, and createNewDirectory() shows its error box.
    return current.isValid() ? m_dirModel->filePath(current) : QString();
}

void TEditCompany::setHighlightedFolder(const QString& path) {
    const QModelIndex index = m_dirModel->index(path);
    tempPathDirTree->setCurrentIndex(index);
    if (index.isValid())
        tempPathDirTree->scrollTo(index);
}

void TEditCompany::rgWhichDirClick(int index) {
    // Index 1 ties the box to DefaultDataPath and labels it "Default data path"; index 0 goes back
    // to TemporaryPath. The numbers are the CompanyEditor::WhichDir values, so the captions of
    // rgWhichDir must keep that order.
    bindPathEdit(index);
    whichDirLabel->setText(CompanyEditor::pathLabel(index));
}

void TEditCompany::usePathBtnClick() {
    m_editor.useHighlightedPath(rgWhichDir->itemIndex(), highlightedFolder());
}

void TEditCompany::createNewDirBtnClick() {
    // Read once, before the call, because the same folder is the parent for the new one and the
    // one to highlight afterwards. After an error the highlight and the typed name stay for
    // another try.
    const QString highlighted = highlightedFolder();
    if (m_editor.createNewDirectory(rgWhichDir->itemIndex(), highlighted, newDirNameEdit->text())) {
        // The tree lists the new folder once its model has read the parent again.
        setHighlightedFolder(highlighted);
    }
}

// ---- showing and closing

void TEditCompany::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_prepared)
        return;
    // Set before prepare(), so a failure is not tried again on a later show, and a repeated show
    // does not prepare the row anew.
    m_prepared = true;
    // Qt does not support exceptions leaving an event handler, so they end here in an error box
    // and the dialog stays up.
    try {
        m_editor.prepare();
    } catch (const std::exception& e) {
        ui::showError(db::clerkText(e));
    }
    CoOptions->setCurrentWidget(inputPage);
    // Read after prepare(), when the row is there for the binding to show. The box starts on
    // TemporaryPath, so the tree opens at the temporary folder, provided it exists.
    const QString path = TempPathEdit->text();
    if (!path.isEmpty() && QFileInfo(path).isDir())
        setHighlightedFolder(path);
}

void TEditCompany::closeBtnClick() {
    if (!m_editor.save())
        return;  // the post failed; its box has told why
    // done() still runs closeCheck(). If that refuses, a changed row is already posted and the
    // dialog stays open.
    done(QDialog::Accepted);
}

void TEditCompany::cancelBtnClick() {
    // Comes before done(), so that closeCheck() reads the TemporaryPath of the stored row and not
    // the one being dropped.
    m_editor.cancelChanges();
    done(QDialog::Rejected);
}

void TEditCompany::reject() {
    // Qt calls reject() for Escape and for the window's close button, so unsaved changes are met
    // here. Yes takes the save route and can end as Accepted; any other answer drops the changes.
    // Both routes finish in done() and not in QDialog::reject().
    if (m_editor.holdsChange()) {
        if (ui::confirm(QStringLiteral("Save changes?"), ui::Buttons::YesNo) == ui::Answer::Yes)
            closeBtnClick();
        else
            cancelBtnClick();
        return;
    }
    cancelBtnClick();
}

void TEditCompany::done(int result) {
    // The single gate for closing. When the check fails QDialog::done() is not called, so the
    // dialog stays visible and a running exec() does not return. QDialog::accept() would arrive
    // here too, as done() is virtual.
    if (!m_editor.closeCheck())
        return;
    QDialog::done(result);
}

// ---- keys

bool TEditCompany::eventFilter(QObject* watched, QEvent* event) {
    // m_keys comes first, so a shortcut works in the phone boxes too instead of being judged as a
    // phone character.
    if (m_keys.filter(*event))
        return true;
    // Testing the event type and the two pointers is what makes both casts valid: a KeyPress is a
    // QKeyEvent, and PhoneEdit and FaxEdit are QLineEdits. The return value decides whether the
    // box still gets the key.
    if (event->type() == QEvent::KeyPress && (watched == PhoneEdit || watched == FaxEdit))
        return phoneBoxKeyPress(*static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

}  // namespace ledgrix::entry
