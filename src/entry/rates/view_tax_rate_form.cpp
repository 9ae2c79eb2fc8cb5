/*
 * Shows the stored tax rates in a read-only grid, for one state or for all, in a short or a full
 * column layout. The constructor builds and connects the widgets, and the first showing attaches
 * the rates and the state list. After that the state box and its reset button tell m_viewer which
 * rates to select, while viewBtn swaps the columns and the window width. The caption of viewBtn is
 * also the state of that toggle: each press reads it to find the next layout.
 */
#include "entry/rates/view_tax_rate_form.h"

#include "platform/ui/catch_up.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

namespace {

constexpr int GroupGap = 10;           // pixels between the controls of a group
constexpr int EffectiveDateWidth = 90;  // the first layout's EffectiveDate column

// A row that holds its widgets centred, GroupGap apart.
QHBoxLayout* centredRow(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->setSpacing(GroupGap);
    // The equal stretches at both ends share the spare width, which keeps the widgets in the
    // middle. The row is made without a parent, and the layout it is added to takes it over.
    row->addStretch(1);
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch(1);
    return row;
}

}  // namespace

TViewTaxRateForm::TViewTaxRateForm(QWidget* owner)
    : QDialog(owner), m_viewer(data::zynDataModule()) {
    setObjectName(QStringLiteral("ViewTaxRateForm"));
    setWindowTitle(QStringLiteral("View Tax Rates"));
    auto* layout = new QVBoxLayout(this);

    QLabel* title = ui::headingLabel(QStringLiteral("Tax Rates"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    rateGrid = new ui::DatasetGrid(this);
    rateGrid->setObjectName(QStringLiteral("rateGrid"));
    rateGrid->setEditable(false);
    rateGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    rateGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(rateGrid, 1);

    bottomPanel = new QWidget(this);
    bottomPanel->setObjectName(QStringLiteral("bottomPanel"));
    auto* bottom = new QVBoxLayout(bottomPanel);
    stateLookup = new QComboBox(bottomPanel);
    stateLookup->setObjectName(QStringLiteral("stateLookup"));
    stateLookup->setEditable(true);
    // A state can be typed, but the typed text is not added, so the list stays the same as
    // m_stateIds.
    stateLookup->setInsertPolicy(QComboBox::NoInsert);
    ui::setHint(stateLookup, QStringLiteral("View only the rates for the selected state"));
    stateLookupLabel = new QLabel(QStringLiteral("View &only state"), bottomPanel);
    stateLookupLabel->setBuddy(stateLookup);
    allStatesBtn = ui::plainButton(bottomPanel, QStringLiteral("allStatesBtn"), QStringLiteral("&All states"));
    ui::setHint(allStatesBtn, QStringLiteral("Reset the grid to show rates for all states"));
    viewBtn = ui::plainButton(bottomPanel, QStringLiteral("viewBtn"), TaxRateViewer::initialToggleCaption());
    closeBtn = ui::plainButton(bottomPanel, QStringLiteral("closeBtn"), QStringLiteral("&Close"));
    bottom->addLayout(centredRow({stateLookupLabel, stateLookup, allStatesBtn}));
    bottom->addLayout(centredRow({viewBtn, closeBtn}));
    layout->addWidget(bottomPanel);

    ViewTaxRatesStatusBar = new QStatusBar(this);
    ViewTaxRatesStatusBar->setObjectName(QStringLiteral("ViewTaxRatesStatusBar"));
    ViewTaxRatesStatusBar->setSizeGripEnabled(false);
    layout->addWidget(ViewTaxRatesStatusBar);

    // textActivated fires only on the user's own choice, so refilling the box in code does not
    // filter the grid.
    connect(stateLookup, &QComboBox::textActivated, this, &TViewTaxRateForm::stateLookupChange);
    connect(allStatesBtn, &QPushButton::clicked, this, &TViewTaxRateForm::allStatesBtnClick);
    connect(viewBtn, &QPushButton::clicked, this, &TViewTaxRateForm::viewBtnClick);
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(440, 400);
}

TViewTaxRateForm::~TViewTaxRateForm() = default;

void TViewTaxRateForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event can come more than once, and a later one must not put the first column layout
    // back under a changed caption.
    if (m_activated)
        return;
    m_activated = true;
    ui::keepChoicesCaughtUp(stateLookup, [this] {
        // The ids are kept as well as listed, because stateLookupChange hands them to the viewer
        // with the chosen text.
        m_stateIds = m_viewer.stateIds();
        stateLookup->clear();
        stateLookup->addItems(m_stateIds);
        // Filling an empty box selects its first entry, so the choice is cleared to avoid naming a
        // state nobody picked.
        stateLookup->setCurrentIndex(-1);
    });
    rateGrid->setDataset(&m_viewer.rates(), TaxRateViewer::initialColumns());
    fitSixColumns();
}

void TViewTaxRateForm::fitSixColumns() {
    // Each column as wide as its title and values, so that Rate, the last,
    // shows in the narrow dialog without a sideways scroll.
    rateGrid->resizeColumnsToContents();
    // This has to follow the fit to contents, which would otherwise replace the fixed width.
    // Column 1 is EffectiveDate in the short layout, the one this method is for.
    rateGrid->setColumnWidth(1, EffectiveDateWidth);
}

void TViewTaxRateForm::stateLookupChange(const QString& text) { m_viewer.chooseState(text, m_stateIds); }

void TViewTaxRateForm::allStatesBtnClick() { m_viewer.showOpenEnded(); }

void TViewTaxRateForm::viewBtnClick() {
    // The step is worked out from the old caption and holds the columns, the next caption and the
    // width together, so the caption may change only after this.
    const TaxRateViewer::ToggleStep step = TaxRateViewer::toggle(viewBtn->text());
    rateGrid->setDataset(&m_viewer.rates(), step.allFields ? m_viewer.allColumns() : TaxRateViewer::someColumns());
    if (!step.allFields)
        fitSixColumns();
    viewBtn->setText(step.caption);
    // The new width is set before centring, which measures the window as it then is.
    resize(step.width, height());
    centreOnScreen();
}

void TViewTaxRateForm::centreOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame includes the title bar and borders, and move places the frame's corner, so the
    // whole window is centred. A frame 440 wide on an area 1920 wide that starts at 0 gets its
    // left edge at 740.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

}  // namespace ledgrix::entry
