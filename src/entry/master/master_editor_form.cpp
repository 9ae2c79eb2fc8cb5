/*
 * Builds the dialog around a MasterEditor and turns clicks, keys, search text and navigator use
 * into calls on it. A derived dialog calls buildFrame, fills the returned grid through the bound
 * helpers and addLine, then calls watchKeys, which needs the buttons, grid and navigator to exist.
 * The first show event hands over to the editor's show, and done calls its closing before the
 * dialog ends. A button and its key meet in the same click method, so a step follows the same
 * rules whichever way it was started.
 */
#include "entry/master/master_editor_form.h"
#include "platform/ui/status_bar_target.h"

#include "platform/ui/field_binding.h"
#include "platform/ui/tab_order.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

// The control comes back both through `edit`, for the dialog's member, and as the result, so a
// call can stand directly in addLine's control list.
QLineEdit* MasterEditorForm::boundEdit(QLineEdit*& edit, db::Table& table, const char* name, const char* field,
                                       bool capitals) {
    using Case = ui::EditBinding::CharCase;
    edit = ui::boundLineEdit(this, QString::fromLatin1(name), table, QString::fromLatin1(field),
                             capitals ? Case::Upper : Case::Normal);
    return edit;
}

QLineEdit* MasterEditorForm::boundDate(QLineEdit*& edit, db::Table& table, const char* name, const char* field) {
    edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    new ui::DateEditBinding(edit, table, QString::fromLatin1(field));
    return edit;
}

QComboBox* MasterEditorForm::boundCombo(QComboBox*& combo, db::Table& table, const char* name, const char* field,
                                        const QStringList& items, const QStringList& values) {
    combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(name));
    new ui::ComboBinding(combo, table, QString::fromLatin1(field), items, values);
    return combo;
}

QLabel* MasterEditorForm::addLine(QGridLayout* grid, int row, const char* caption,
                                  std::initializer_list<QWidget*> controls) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    grid->addWidget(label, row, 0);
    auto* box = new QHBoxLayout;
    for (QWidget* control : controls)
        box->addWidget(control);
    grid->addLayout(box, row, 1);
    // `controls` must hold at least one widget, because the first is dereferenced here; an access
    // key in the caption moves the focus to it.
    label->setBuddy(*controls.begin());
    // "CDL Number / Expire Date": each control of the line is named by its part,
    // so that a refusal can name the field.
    const QStringList parts = QString::fromUtf8(caption).remove(u'&').split(QStringLiteral(" / "));
    // "&CDL Number / Expire Date" with two controls names them "CDL Number" and "Expire Date".
    // When the parts and controls differ in number no name is set, since the pairing goes by
    // position.
    if (controls.size() > 1 && parts.size() == static_cast<qsizetype>(controls.size())) {
        qsizetype i = 0;
        for (QWidget* control : controls)
            control->setAccessibleName(parts.at(i++).trimmed());
    }
    return label;
}

// The editor is a member of the derived dialog, not built yet: only its
// address is kept here.
MasterEditorForm::MasterEditorForm(MasterEditor& editor, QWidget* owner)
    : QDialog(owner), m_editor(editor), m_keys(this) {
    // AddBtnClick is virtual, so the key runs a derived dialog's override just as the button does.
    m_keys.add = [this] { AddBtnClick(); };
    m_keys.del = [this] { DelBtnClick(); };
    m_keys.edit = [this] { EditBtnClick(); };
    m_keys.save = [this] { SaveBtnClick(); };
    m_keys.cancel = [this] { m_editor.cancelEntry(); };
    m_keys.close = [this] { CloseBtnClick(); };
}

MasterEditorForm::~MasterEditorForm() { m_editor.focusKeyBox = nullptr; }

const QStringList& MasterEditorForm::acquisitionWords() {
    static const QStringList words = {QStringLiteral("Purchase"), QStringLiteral("Lease"),
                                      QStringLiteral("Owner-Operator")};
    return words;
}

// Pairs with acquisitionWords by position: index 1 is "Lease" there and "L" here. A change of
// order or length in one list needs the same change in the other.
const QStringList& MasterEditorForm::acquisitionCodes() {
    static const QStringList codes = {QStringLiteral("P"), QStringLiteral("L"), QStringLiteral("O")};
    return codes;
}

QGridLayout* MasterEditorForm::buildFrame(const Texts& texts, std::vector<ui::GridColumn> columns,
                                          QStatusBar*& statusBar, const QString& statusBarName) {
    // The editor knows no widgets; through this callback its focus requests reach the derived
    // dialog's focusKeyBox.
    m_editor.focusKeyBox = [this] { focusKeyBox(); };
    auto* outer = new QVBoxLayout(this);
    auto* halves = new QHBoxLayout;
    outer->addLayout(halves, 1);

    std::tie(ISearchField, DBNavigator1, RxDBGrid1) =
        ui::addBrowseColumn(halves, this, texts.searchLabel, QStringLiteral("ISearchField"),
                            QStringLiteral("DBNavigator1"), QStringLiteral("RxDBGrid1"));
    if (!texts.searchHint.isEmpty())
        setHint(ISearchField, texts.searchHint);
    DBNavigator1->setDataset(&m_editor.table());
    RxDBGrid1->setDataset(&m_editor.table(), std::move(columns));
    RxDBGrid1->setEditable(true);

    auto* right = new QVBoxLayout;
    halves->addLayout(right, 1);
    right->addWidget(ui::headingLabel(texts.heading, this));
    auto* fields = new QGridLayout;
    right->addLayout(fields);
    right->addStretch(1);

    auto* buttons = new QHBoxLayout;
    // std::tie fills the pointers by position, so this order must match the order in which
    // addEditButtons returns the buttons.
    std::tie(AddBtn, EditBtn, DelBtn, SaveBtn) = ui::addEditButtons(this, buttons, QString());
    CloseBtn = ui::plainButton(this, buttons, QStringLiteral("CloseBtn"), QStringLiteral("&Close"));
    for (const auto& [button, hint] : {std::pair{AddBtn, texts.addHint}, std::pair{EditBtn, texts.editHint},
                                       std::pair{DelBtn, texts.delHint}, std::pair{SaveBtn, texts.saveHint}})
        if (!hint.isEmpty())
            setHint(button, hint);
    right->addLayout(buttons);
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, &MasterEditorForm::EditBtnClick);
    connect(DelBtn, &QPushButton::clicked, this, &MasterEditorForm::DelBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &MasterEditorForm::SaveBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &MasterEditorForm::CloseBtnClick);
    // textChanged also fires when code sets the text, so filling ISearchField from code runs a
    // search too, and that saves a changed row first.
    connect(ISearchField, &QLineEdit::textChanged, this, [this](const QString& text) { m_editor.search(text); });
    connect(DBNavigator1, &ui::DatasetNavigator::clicked, this,
            [this](ui::DatasetNavigator::Button b) { navigatorClicked(b); });

    statusBar = ui::newStatusBar(this, statusBarName);
    m_statusBar = statusBar;
    m_keys.statusBar = statusBar;
    outer->addWidget(statusBar);
    return fields;
}

void MasterEditorForm::watchKeys() {
    ui::giveAccessKeys({AddBtn, EditBtn, DelBtn, SaveBtn});
    // The buttons, the grid's rows and the navigator all save through the
    // one guarded save, in the words of this form.
    const data::FieldWords words(ui::formFields(*this, m_editor.table()));
    m_editor.setConflictWords(words);
    const data::GuardedSave save(words);
    // Each lambda holds its own copy of `save`, because the grid and the navigator call them long
    // after this method has returned.
    RxDBGrid1->setRowWriter([save](db::Table& t) { save.post(t); });
    DBNavigator1->setWrites([save](db::Table& t) { save.post(t); }, [save](db::Table& t) { save.remove(t); });
    ui::setReadingTabOrder(this);
    installEventFilter(this);
    // findChildren goes through all levels but finds only widgets that exist now; a control
    // created later would get no key filter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// The results of add and save are dropped in these methods, as the editor tells the clerk about a
// refusal itself.
void MasterEditorForm::AddBtnClick() { m_editor.add(); }
void MasterEditorForm::EditBtnClick() { m_editor.edit(); }
void MasterEditorForm::SaveBtnClick() { m_editor.save(); }
void MasterEditorForm::DelBtnClick() { m_editor.del(); }

void MasterEditorForm::CloseBtnClick() {
    if (m_editor.close())
        done(closeResult());
}

// QDialog's own reject would close at once. Going through CloseBtnClick lets the editor refuse, in
// which case done is not called and the dialog stays open.
void MasterEditorForm::reject() { CloseBtnClick(); }

// The flag is set before closing runs, so a further or nested done skips the editor's closing
// steps and only ends the dialog.
void MasterEditorForm::done(int result) {
    if (!m_closed) {
        m_closed = true;
        m_editor.closing();
    }
    QDialog::done(result);
}

// Qt can send more than one show event to a dialog, so m_shown keeps the editor from starting
// again. Neither m_shown nor m_closed is reset: one dialog object serves one opening.
void MasterEditorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // The grid shows its columns whole in the room the fields leave on the
        // screen: the width they take in the window as it opens, which the
        // grid's widening after a save leaves them.
        RxDBGrid1->setShowsColumnsWhole(true, ui::roomBeside(*this, width() - RxDBGrid1->width()));
        m_editor.show();
        ui::keepOnScreen(*this);
    }
}

void MasterEditorForm::navigatorClicked(ui::DatasetNavigator::Button button) {
    if (button == ui::DatasetNavigator::Button::Insert || button == ui::DatasetNavigator::Button::Edit)
        focusKeyBox();
}

// The default lets the key through. An override returning true stops it before the control sees
// it, which fits the result of phoneBoxKeyPress.
bool MasterEditorForm::controlKeyPress(QObject* watched, QKeyEvent* event) {
    (void)watched;
    (void)event;
    return false;
}

// m_keys is asked first, so a key it takes never reaches controlKeyPress. Qt passes a press that a
// child ignores on to its parent, so the same press can arrive again with another `watched`.
bool MasterEditorForm::eventFilter(QObject* watched, QEvent* event) {
    if (m_keys.filter(*event))
        return true;
    if (event->type() == QEvent::KeyPress && controlKeyPress(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

}  // namespace ledgrix::entry
