#pragma once
// A row of buttons that moves through a dataset and starts, posts and
// cancels its edits. Each button is enabled only when its action can apply
// (First and Prior off at the first row, Post and Cancel only while a row is
// being changed, ...). A failed action shows its error box. beforeAction
// comes before a button's action and clicked after it, as dialogs hook them.

#include "platform/db/dataset.h"

#include <QFlags>
#include <QWidget>
#include <functional>
#include <map>

class QToolButton;

namespace ledgrix::ui {

class DatasetNavigator final : public QWidget {
    Q_OBJECT
public:
    enum class Button {
        First = 0x001, Prior = 0x002, Next = 0x004, Last = 0x008,
        Insert = 0x010, Delete = 0x020, Edit = 0x040, Post = 0x080, Cancel = 0x100,
        Refresh = 0x200,
    };
    Q_ENUM(Button)
    Q_DECLARE_FLAGS(Buttons, Button)

    static constexpr Buttons allButtons() {
        return Buttons::fromInt(0x3ff);
    }
    static constexpr Buttons moveButtons() {
        return Buttons(Button::First) | Button::Prior | Button::Next | Button::Last;
    }

    explicit DatasetNavigator(QWidget* parent = nullptr);
    ~DatasetNavigator() override;

    db::Dataset* dataset() const { return m_source.dataset(); }
    void setDataset(db::Dataset* dataset);
    Buttons visibleButtons() const { return m_visible; }
    void setVisibleButtons(Buttons buttons);
    // Delete asks "Delete record?" first unless this is off.
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    // How Post and Delete write: the form's own guarded save, which tells a
    // refusal itself. Unset: the program's guarded save (row_saves.h), which
    // tells a refusal with the navigator's Post edit and Cancel edit as the
    // clerk's next step.
    using Write = std::function<void(db::Table&)>;
    void setWrites(Write post, Write remove) {
        m_post = std::move(post);
        m_remove = std::move(remove);
    }

    QToolButton* button(Button which) const;
    // Runs a button's action as a click does.
    void click(Button which);
    // Sets each button's enabled state from the dataset.
    void updateButtons();

Q_SIGNALS:
    void beforeAction(ledgrix::ui::DatasetNavigator::Button button);
    void clicked(ledgrix::ui::DatasetNavigator::Button button);

private:
    bool canRun(Button which) const;
    bool run(Button which);

    db::DataSource m_source;
    std::map<Button, QToolButton*> m_buttons;
    Buttons m_visible = allButtons();
    bool m_confirmDelete = true;
    Write m_post;
    Write m_remove;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DatasetNavigator::Buttons)

}  // namespace ledgrix::ui
