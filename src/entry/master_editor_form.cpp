/*
 * Builds the common dialog of the master editors and turns its buttons, keys and navigator clicks
 * into calls on the editor. A derived dialog calls buildFrame(), adds its field lines to the grid
 * returned, and then calls watchKeys(). The editor is shown once, at the first show event, and
 * told of the closing once, in done(). The Close button, reject() and the Escape key share one
 * path, on which the editor may refuse to close.
 */
#include "entry/master_editor_form.h"
#include "platform/ui/status_bar_target.h"

#include "platform/ui/field_binding.h"
#include "platform/ui/tab_order.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

// The new box is stored in the caller's pointer and returned as well, so a call can stand directly
// in a line's list of controls.
QLineEdit* MasterEditorForm::boundEdit(QLineEdit*& edit, db::Table& table, const char* name, const char* field,
                                       bool capitals) {
    edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    auto* binding = new ui::EditBinding(edit, table, QString::fromLatin1(field));
    if (capitals)
        binding->setCharCase(ui::EditBinding::CharCase::Upper);
    return edit;
}

QLineEdit* MasterEditorForm::boundDate(QLineEdit*& edit, db::Table& table, const char* name, const char* field) {
    edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    new ui::DateEditBinding(edit, table, QString::fromLatin1(field));
    return edit;
}

// `items` are the words shown and `values` the codes stored, paired by position: with Yes/No and
// Y/N, choosing "No" stores "N".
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
    // The buddy makes the caption's shortcut work: Alt+K in "Ma&ke" moves to the first control of
    // the line. The list must therefore hold at least one control.
    label->setBuddy(*controls.begin());
    return label;
}

// The editor is a member of the derived dialog, not built yet: only its
// address is kept here.
MasterEditorForm::MasterEditorForm(MasterEditor& editor, QWidget* owner) : QDialog(owner), m_editor(editor) {}

MasterEditorForm::~MasterEditorForm() { m_editor.focusKeyBox = nullptr; }

QGridLayout* MasterEditorForm::buildFrame(const Texts& texts, std::vector<ui::GridColumn> columns,
                                          QStatusBar*& statusBar, const QString& statusBarName) {
    // Gives the editor a way to move the focus without knowing the widgets; the call reaches the
    // derived dialog's focusKeyBox().
    m_editor.focusKeyBox = [this] { focusKeyBox(); };
    auto* outer = new QVBoxLayout(this);
    auto* halves = new QHBoxLayout;
    outer->addLayout(halves, 1);

    auto* left = new QVBoxLayout;
    halves->addLayout(left, 1);
    ISearchField = ui::addSearchLine(left, this, texts.searchLabel, QStringLiteral("ISearchField"));
    if (!texts.searchHint.isEmpty())
        setHint(ISearchField, texts.searchHint);
    DBNavigator1 = new ui::DatasetNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // Navigator and grid are set on the same table the editor works on, so a move in either one
    // changes the row being edited.
    DBNavigator1->setDataset(&m_editor.table());
    left->addWidget(DBNavigator1);
    RxDBGrid1 = new ui::DatasetGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setDataset(&m_editor.table(), std::move(columns));
    RxDBGrid1->setEditable(true);
    left->addWidget(RxDBGrid1, 1);

    auto* right = new QVBoxLayout;
    halves->addLayout(right, 1);
    right->addWidget(ui::headingLabel(texts.heading, this));
    auto* fields = new QGridLayout;
    right->addLayout(fields);
    right->addStretch(1);

    auto* buttons = new QHBoxLayout;
    // An empty tip sets no hint, as for the Close button.
    auto button = [&](QPushButton*& b, const char* name, const char* caption, const QString& tip) {
        b = ui::plainButton(this, buttons, QString::fromLatin1(name), QString::fromUtf8(caption));
        if (!tip.isEmpty())
            setHint(b, tip);
    };
    button(AddBtn, "AddBtn", "Add", texts.addHint);
    button(EditBtn, "EditBtn", "Edit", texts.editHint);
    button(DelBtn, "DelBtn", "Del", texts.delHint);
    button(SaveBtn, "SaveBtn", "Save", texts.saveHint);
    button(CloseBtn, "CloseBtn", "&Close", QString());
    right->addLayout(buttons);
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, &MasterEditorForm::EditBtnClick);
    connect(DelBtn, &QPushButton::clicked, this, &MasterEditorForm::DelBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &MasterEditorForm::SaveBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &MasterEditorForm::CloseBtnClick);
    // Searches at each change of the text, not only on Enter.
    connect(ISearchField, &QLineEdit::textChanged, this, [this](const QString& text) { m_editor.search(text); });
    connect(DBNavigator1, &ui::DatasetNavigator::clicked, this,
            [this](ui::DatasetNavigator::Button b) { navigatorClicked(b); });

    statusBar = ui::newStatusBar(this, statusBarName);
    // Kept for Ctrl+W in eventFilter(), which shows the dialog's object name there.
    m_statusBar = statusBar;
    outer->addWidget(statusBar);
    return fields;
}

// Call this after the last control has been made: findChildren() returns only the widgets that
// exist now, and one added later would get no filter from here.
void MasterEditorForm::watchKeys() {
    ui::setReadingTabOrder(this);
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void MasterEditorForm::AddBtnClick() { m_editor.add(); }
void MasterEditorForm::EditBtnClick() { m_editor.edit(); }
void MasterEditorForm::SaveBtnClick() { m_editor.save(); }
void MasterEditorForm::DelBtnClick() { m_editor.del(); }

// When the editor refuses to close, the dialog stays open with the entry as it is.
void MasterEditorForm::CloseBtnClick() {
    if (m_editor.close())
        done(closeResult());
}

// QDialog calls this when the window is closed by its frame, so that way out also passes the
// editor's questions.
void MasterEditorForm::reject() { CloseBtnClick(); }

void MasterEditorForm::done(int result) {
    // The flag is set before the call, so a done() reached again from within closing() does not
    // repeat it.
    if (!m_closed) {
        m_closed = true;
        m_editor.closing();
    }
    QDialog::done(result);
}

void MasterEditorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again; the editor's show() must run for the
    // first one only.
    if (!m_shown) {
        m_shown = true;
        m_editor.show();
    }
}

void MasterEditorForm::navigatorClicked(ui::DatasetNavigator::Button button) {
    if (button == ui::DatasetNavigator::Button::Insert || button == ui::DatasetNavigator::Button::Edit)
        focusKeyBox();
}

// A hook for keys of a derived dialog: returning true stops the key there, while this default lets
// it through.
bool MasterEditorForm::controlKeyPress(QObject* watched, QKeyEvent* event) {
    (void)watched;
    (void)event;
    return false;
}

bool MasterEditorForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape is taken at the press, but the dialog closes only at the release handled below.
        if (m_escape.pressed(*key))
            return true;
        // An exact comparison: Ctrl+S saves, while Ctrl+Shift+S does not match and goes on to the
        // hook below.
        if (key->modifiers() == Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_A: AddBtnClick(); return true;
            case Qt::Key_D: DelBtnClick(); return true;
            case Qt::Key_E: EditBtnClick(); return true;
            case Qt::Key_S: SaveBtnClick(); return true;
            // Returning true keeps the key from the focused box, so Ctrl+X cancels the entry and
            // does not cut text.
            case Qt::Key_X: m_editor.cancelEntry(); return true;
            case Qt::Key_W:
                if (m_statusBar)
                    m_statusBar->showMessage(objectName());
                return true;
            default: break;
            }
        }
        if (controlKeyPress(watched, key))
            return true;
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_escape.released(*key)) {
            CloseBtnClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ledgrix::entry
