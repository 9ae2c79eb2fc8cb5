// Every dialog the main menu shows, opened at its default size as on a
// 1280x800 screen: it fits, no caption is clipped, no "&" shows literally,
// the Tab chain reaches every visible enabled input, no access key is shared
// and none is missing where a caption, a date box or a group of choices wants
// one, its status bar is a full line and shows the hints of its controls, no
// two sibling controls overlap,
// a short edit shows all its text, no grid column is titled with a stored
// field name, cut at its width, cut in its values or blank
// for want of its field, no line of a list is cut, every grid and list of
// columns is headed in words, and every list shows six rows or more. Each
// page of a page control is turned to: the dialog still fits, its grids
// still show their values whole.
// New menu commands are covered as they join the menu.
#include "shell_fixture.h"

#include "data/date_utils.h"
#include "data/utility_proc.h"
#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "platform/db/dataset.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/status_bar_target.h"
#include "shell/hint_router.h"
#include "shell/ledgrix_main.h"
#include "shell/menu_commands.h"
#include "support/grid_check.h"
#include "support/trip_data_builder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEnterEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>
#include <QTreeView>
#include <algorithm>

namespace ledgrix::test {
namespace {

namespace tables = data::tables;

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 800;

// The text a caption shows: "&&" as "&", a single "&" marks the access key.
QString shownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            if (text[i + 1] == u'&')
                shown += u'&';
            ++i;
            shown += text[i] == u'&' ? QString() : QString(text[i]);
            continue;
        }
        shown += text[i];
    }
    return shown;
}

bool marksAccessKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&' && text[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (text[i] == u'&') return true;
    }
    return false;
}

QString nameOf(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + u' ' +
           (w->objectName().isEmpty() ? QStringLiteral("<unnamed>") : w->objectName());
}

// A control a user reads or operates; two such siblings must not overlap.
bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QProgressBar*>(w);
}

QStringList overlaps(QDialog& dialog) {
    QStringList problems;
    QList<QWidget*> parents{&dialog};
    parents += dialog.findChildren<QWidget*>();
    for (QWidget* parent : parents) {
        if (!parent->isVisibleTo(&dialog) && parent != &dialog)
            continue;
        QList<QWidget*> controls;
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isWindow() && w->isVisibleTo(&dialog) && isControl(w))
                controls << w;
        }
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                if (controls[i]->geometry().intersects(controls[j]->geometry()))
                    problems << nameOf(controls[i]) + QStringLiteral(" overlaps ") + nameOf(controls[j]);
    }
    return problems;
}

// What a short edit must show whole: its mask with a digit for each blank,
// else as many digits as it takes (up to 20; longer texts scroll).
QString longestText(const QLineEdit& edit) {
    const QString mask = edit.inputMask().section(u';', 0, 0);
    if (!mask.isEmpty()) {
        QString text;
        for (qsizetype i = 0; i < mask.size(); ++i) {
            const QChar c = mask[i];
            if (c == u'\\' && i + 1 < mask.size())
                text += mask[++i];
            else if (QStringLiteral("<>!").contains(c))
                continue;
            else
                text += QStringLiteral("AaNnXx90Dd#HhBb").contains(c) ? QChar(u'0') : c;
        }
        return text;
    }
    return edit.maxLength() <= 20 ? QString(edit.maxLength(), u'0') : QString();
}

// The edit of a combo box, spin box or grid cell is that control's business.
bool partOfAnotherControl(const QWidget* edit, const QDialog& dialog) {
    for (const QWidget* w = edit->parentWidget(); w && w != &dialog; w = w->parentWidget())
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

QStringList narrowEdits(QDialog& dialog) {
    QStringList problems;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(&dialog) || partOfAnotherControl(edit, dialog))
            continue;
        const QString text = longestText(*edit);
        if (text.isEmpty())
            continue;
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        const QMargins margins = edit->textMargins();
        const int needed =
            edit->fontMetrics().horizontalAdvance(text) + 2 * (frame + 2) + margins.left() + margins.right();
        if (edit->width() < needed)
            problems << nameOf(edit) + QStringLiteral(" too narrow for \"%1\": %2 of %3 px")
                                           .arg(text)
                                           .arg(edit->width())
                                           .arg(needed);
    }
    return problems;
}

// "ItemCode", "StateId": a stored field name, not a title.
bool isCamelCase(const QString& name) {
    for (qsizetype i = 0; i + 1 < name.size(); ++i)
        if (name[i].isLower() && name[i + 1].isUpper())
            return true;
    return false;
}

QStringList rawColumnTitles(QDialog& dialog) {
    QStringList problems;
    for (ui::DatasetGrid* grid : dialog.findChildren<ui::DatasetGrid*>()) {
        if (!grid->isVisibleTo(&dialog) || !grid->datasetModel())
            continue;
        const QStringList fields = grid->datasetModel()->dataset().fieldNames();
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
            if (!title.contains(u' ') && isCamelCase(title) && fields.contains(title, Qt::CaseInsensitive))
                problems << nameOf(grid) + QStringLiteral(" column titled with its field name: ") + title;
        }
    }
    return problems;
}

// The heading over a view's columns: a grid's column titles, a tree's header.
const QHeaderView* headingOf(const QAbstractItemView& view) {
    if (auto* table = qobject_cast<const QTableView*>(&view))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<const QTreeView*>(&view))
        return tree->header();
    return nullptr;
}

// A line that sets values apart in columns by runs of blanks ("   9  4 01/01/2024 03/31/2024").
bool laysOutColumns(const QString& line) {
    static const QRegularExpression gap(QStringLiteral("\\S {2,}(?=\\S)"));
    return line.contains(gap);
}

// The lists and grids of a window a clerk reads: visible item views with a
// model, apart from headings and the lists of combo boxes and the like.
QList<QAbstractItemView*> readViews(QDialog& dialog) {
    QList<QAbstractItemView*> views;
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
        if (!qobject_cast<QHeaderView*>(view) && view->isVisibleTo(&dialog) && view->model() &&
            !partOfAnotherControl(view, dialog))
            views << view;
    return views;
}

int shownColumns(const QAbstractItemView& view) {
    int shown = 0;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        const auto* table = qobject_cast<const QTableView*>(&view);
        const auto* tree = qobject_cast<const QTreeView*>(&view);
        if (!(table && table->isColumnHidden(column)) && !(tree && tree->isColumnHidden(column)))
            ++shown;
    }
    return shown;
}

// A heading block right over `view`: a header, or a line of titles set apart
// in columns, standing just above it.
bool headingBlockOver(const QAbstractItemView& view) {
    for (QObject* child : view.parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        auto* label = qobject_cast<QLabel*>(w);
        if (!w || w == &view || !w->isVisible() ||
            !(qobject_cast<QHeaderView*>(w) || (label && laysOutColumns(label->text()))))
            continue;
        const QRect above = w->geometry();
        const int gap = view.y() - (above.y() + above.height());
        if (gap >= 0 && gap <= 12 && above.left() < view.geometry().right() && above.right() > view.x())
            return true;
    }
    return false;
}

// Grids and lists whose columns the clerk cannot name: columns without a
// heading, an empty or internal title ("StartDate"), or one column whose
// lines lay out columns of their own with no heading block over them.
QStringList headingProblems(QDialog& dialog) {
    QStringList problems;
    for (QAbstractItemView* view : readViews(dialog)) {
        const bool headingBlock = headingBlockOver(*view);
        const QAbstractItemModel& model = *view->model();
        const QHeaderView* heading = headingOf(*view);
        const bool headed = heading && !heading->isHidden();
        if (!headed && shownColumns(*view) > 1)
            problems << nameOf(view) + QStringLiteral(" shows %1 columns without headings").arg(shownColumns(*view));
        if (headed && !qobject_cast<ui::DatasetGrid*>(view))
            for (int column = 0; column < model.columnCount(); ++column) {
                const QString title = model.headerData(column, Qt::Horizontal).toString();
                if (title.trimmed().isEmpty() || (!title.contains(u' ') && isCamelCase(title)))
                    problems << nameOf(view) + QStringLiteral(" column %1 headed \"%2\"").arg(column).arg(title);
            }
        if (!headed && !headingBlock && model.columnCount() == 1)
            for (int row = 0; row < model.rowCount(); ++row)
                if (laysOutColumns(model.index(row, 0).data().toString())) {
                    problems << nameOf(view) + QStringLiteral(" lays out columns in its lines without headings: ") +
                                    model.index(row, 0).data().toString();
                    break;
                }
    }
    return problems;
}

// Lines of a one-column list wider than the list: their ends are cut.
QStringList cutListItems(QDialog& dialog) {
    QStringList problems;
    for (QAbstractItemView* view : readViews(dialog)) {
        if (qobject_cast<QTableView*>(view) || qobject_cast<QTreeView*>(view) || view->model()->columnCount() != 1)
            continue;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (view->sizeHintForIndex(index).width() > view->viewport()->width()) {
                problems << nameOf(view) + QStringLiteral(" cuts its line \"%1\" (%2 of %3 px)")
                                               .arg(index.data().toString())
                                               .arg(view->viewport()->width())
                                               .arg(view->sizeHintForIndex(index).width());
                break;
            }
        }
    }
    return problems;
}

// Lists and grids too short for the sets of a year: fewer than six rows in view.
constexpr int FewestRows = 6;

QStringList shortLists(QDialog& dialog) {
    QStringList problems;
    for (QAbstractItemView* view : readViews(dialog)) {
        if (view->model()->rowCount() == 0)
            continue;
        auto* table = qobject_cast<QTableView*>(view);
        const int rowHeight = table ? table->verticalHeader()->defaultSectionSize() : view->sizeHintForRow(0);
        if (rowHeight <= 0)
            continue;
        const int shown = view->viewport()->height() / rowHeight;
        if (shown < FewestRows)
            problems << nameOf(view) + QStringLiteral(" shows %1 rows, fewer than %2").arg(shown).arg(FewestRows);
    }
    return problems;
}

// The letter a caption marks as its access key ("&Close" c), lower case; none
// without a single "&".
QChar accessKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Captions with the same access key among `captions`: the key would only
// move between them instead of pressing either.
QStringList clashes(const QStringList& captions) {
    QStringList problems;
    for (qsizetype i = 0; i < captions.size(); ++i)
        for (qsizetype j = i + 1; j < captions.size(); ++j) {
            const QChar key = accessKey(captions[i]);
            if (!key.isNull() && key == accessKey(captions[j]))
                problems << QStringLiteral("\"%1\" and \"%2\" share the access key %3")
                                .arg(captions[i], captions[j], QString(key));
        }
    return problems;
}

// Every caption of the window that marks an access key: buttons, labels of a
// control, group boxes, the tabs of its page controls.
QStringList accessKeyClashes(QDialog& dialog) {
    QStringList captions;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dialog))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            captions << button->text();
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            captions << label->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            captions << group->title();
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                captions << tabs->tabText(i);
    }
    captions.removeIf([](const QString& caption) { return accessKey(caption).isNull(); });
    return clashes(captions);
}

bool marksKey(const QString& caption) { return !accessKey(caption).isNull(); }

// The editor buttons of the window (Add, Edit, Del, Save) without an access
// key, though a letter of the caption is marked by no other caption there.
// The trip dialog's pages answer Ctrl+A, Ctrl+E, Ctrl+D and Ctrl+S instead.
QStringList unkeyedButtons(QDialog& dialog) {
    if (dialog.objectName() == QStringLiteral("EditTrip"))
        return {};
    QString marked;
    QList<QAbstractButton*> buttons;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dialog))
            continue;
        QString caption;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            caption = button->text();
            if (button->focusPolicy() != Qt::NoFocus)
                buttons << button;
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
            caption = label->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            caption = group->title();
        }
        if (const QChar key = accessKey(caption); !key.isNull())
            marked += key;
    }
    QStringList problems;
    for (QAbstractButton* button : buttons) {
        const QString caption = button->text();
        static const QStringList editorButtons = {"Add", "Edit", "Del", "Save"};
        if (marksKey(caption) || !editorButtons.contains(caption))
            continue;
        for (const QChar c : caption)
            if (c.isLetter() && !marked.contains(c.toLower())) {
                problems << nameOf(button) + QStringLiteral(" has no access key, though ") + c +
                                QStringLiteral(" is free: ") + caption;
                break;
            }
    }
    return problems;
}

// The group box `w` stands in whose title marks an access key, if any.
const QGroupBox* keyedGroupOf(const QWidget& w, const QDialog& dialog) {
    for (const QWidget* p = w.parentWidget(); p && p != &dialog; p = p->parentWidget())
        if (auto* group = qobject_cast<const QGroupBox*>(p); group && marksKey(group->title()))
            return group;
    return nullptr;
}

// Controls no access key reaches: a date box without a keyed caption or
// group, a titled group of choices whose title and choices mark no key.
QStringList missingAccessKeys(QDialog& dialog) {
    QStringList problems;
    QSet<const QWidget*> captioned;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() && label->isVisibleTo(&dialog) && marksKey(label->text()))
            captioned.insert(label->buddy());
    for (QDateEdit* box : dialog.findChildren<QDateEdit*>())
        if (box->isVisibleTo(&dialog) && box->isEnabled() && !captioned.contains(box) && !keyedGroupOf(*box, dialog))
            problems << nameOf(box) + QStringLiteral(" is a date box no access key reaches");
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        if (!group->isVisibleTo(&dialog) || group->isCheckable() || group->title().trimmed().isEmpty() ||
            keyedGroupOf(*group, dialog) || marksKey(group->title()))
            continue;
        int choices = 0;
        bool eachKeyed = true;
        for (QRadioButton* choice : group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (choice->isVisibleTo(&dialog)) {
                ++choices;
                eachKeyed = eachKeyed && marksKey(choice->text());
            }
        if (choices > 1 && !eachKeyed)
            problems << nameOf(group) + QStringLiteral(" holds choices no access key reaches: ") + group->title();
    }
    return problems;
}

QStringList layoutProblems(QDialog& dialog) {
    QStringList problems;
    if (dialog.width() > ScreenWidth || dialog.height() > ScreenHeight)
        problems << QStringLiteral("does not fit: %1x%2").arg(dialog.width()).arg(dialog.height());
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&dialog) || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
            continue;
        if (marksAccessKey(label->text()) && !label->buddy())
            problems << nameOf(label) + QStringLiteral(" shows \"&\": ") + label->text();
        if (label->wordWrap())
            continue;
        const QString text = label->buddy() ? shownText(label->text()) : label->text();
        for (const QString& line : text.split(u'\n'))
            if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width())
                problems << nameOf(label) + QStringLiteral(" clipped: ") + line;
    }
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&dialog) || button->text().isEmpty())
            continue;
        if (button->sizeHint().width() > button->width())
            problems << nameOf(button) + QStringLiteral(" clipped: ") + button->text();
    }
    // The Tab chain from the dialog round to itself.
    QSet<QWidget*> chain;
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
        chain.insert(w);
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&dialog) || !w->isEnabled() || w->focusProxy())
            continue;
        if (!chain.contains(w))
            problems << nameOf(w) + QStringLiteral(" is left out of the Tab chain");
    }
    for (QStatusBar* bar : dialog.findChildren<QStatusBar*>())
        if (bar->isVisibleTo(&dialog) && bar->height() < bar->fontMetrics().height())
            problems << nameOf(bar) + QStringLiteral(" is %1 px high, less than a line").arg(bar->height());
    problems << overlaps(dialog) << narrowEdits(dialog) << rawColumnTitles(dialog) << gridProblems(dialog);
    problems << cutValueProblems(dialog);
    problems << cutListItems(dialog);
    problems << headingProblems(dialog) << shortLists(dialog);
    problems << accessKeyClashes(dialog) << missingAccessKeys(dialog) << unkeyedButtons(dialog);
    return problems;
}

// Points the mouse at each control of the dialog that has a hint: the hint
// shows in a status bar of the dialog, never in the main window's.
QStringList hintProblems(QDialog& dialog, QStatusBar* mainBar) {
    QStringList problems;
    const QList<QStatusBar*> bars = dialog.findChildren<QStatusBar*>();
    if (bars.isEmpty())
        return problems;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dialog) || w->statusTip().isEmpty())
            continue;
        mainBar->clearMessage();
        for (QStatusBar* bar : bars)
            bar->clearMessage();
        const QPointF inside(1, 1);
        QEnterEvent enter(inside, w->mapTo(&dialog, inside), w->mapToGlobal(inside));
        QApplication::sendEvent(w, &enter);
        const QString hint = data::TUtilityProcForm::longHint(w->statusTip());
        const bool shown = std::any_of(bars.begin(), bars.end(),
                                       [&](QStatusBar* bar) { return bar->currentMessage() == hint; });
        if (!shown || mainBar->currentMessage() == hint)
            problems << nameOf(w) + QStringLiteral(" shows its hint outside the dialog: ") + hint;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
    }
    return problems;
}

// Turns each page control of the dialog to each of its pages in turn: the
// dialog still fits the screen and its grids show their values whole.
QStringList pageProblems(QDialog& dialog) {
    QStringList problems;
    for (QTabWidget* pages : dialog.findChildren<QTabWidget*>()) {
        if (!pages->isVisibleTo(&dialog))
            continue;
        const int first = pages->currentIndex();
        for (int index = 0; index < pages->count(); ++index) {
            if (index == first || !pages->isTabEnabled(index))
                continue;
            pages->setCurrentIndex(index);
            QApplication::processEvents();
            if (pages->currentIndex() != index)
                continue;  // the dialog keeps its page (an entry under way)
            const QString where = QStringLiteral("on the page \"%1\": ").arg(shownText(pages->tabText(index)));
            if (dialog.width() > ScreenWidth || dialog.height() > ScreenHeight)
                problems << where + QStringLiteral("does not fit: %1x%2").arg(dialog.width()).arg(dialog.height());
            for (const QString& p : cutValueProblems(dialog))
                problems << where + p;
        }
        pages->setCurrentIndex(first);
        QApplication::processEvents();
    }
    return problems;
}

// While it lives, answers every box safely (No or OK); a derived service
// looks at each dialog shown modally.
class SafeAnswers : public ui::MessageService {
public:
    SafeAnswers() : m_previous(ui::installMessageService(this)) {}
    ~SafeAnswers() override { ui::installMessageService(m_previous); }

    ui::Answer show(const ui::MessageBox& box) override {
        return box.buttons == ui::Buttons::YesNo ? ui::Answer::No : ui::Answer::Ok;
    }

private:
    ui::MessageService* m_previous;
};

// Answers every box safely and checks every dialog shown modally.
class CheckingMessages final : public SafeAnswers {
public:
    explicit CheckingMessages(QStatusBar* mainBar) : m_mainBar(mainBar) {}

    int showModal(QObject& object, const std::function<int()>&) override {
        auto* dialog = qobject_cast<QDialog*>(&object);
        if (!dialog)
            return 0;
        dialog->show();
        QApplication::processEvents();
        const QString className = QString::fromLatin1(dialog->metaObject()->className());
        checked << className;
        for (const QString& p : layoutProblems(*dialog) + hintProblems(*dialog, m_mainBar) + pageProblems(*dialog))
            problems << className + QStringLiteral(": ") + p;
        dialog->hide();
        return 0;
    }

    QStringList checked;
    QStringList problems;

private:
    QStatusBar* m_mainBar;
};

class DialogLayoutTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        openCompanyDataSet();
        // Values as long as a clerk keys them, for the grids to show whole.
        TripDataBuilder()
            .add(tables::Truck, {{"TruckKey", 1}, {"TruckID", "T1"}, {"FuelType", "D"}, {"AcquisitionType", "O"}})
            .add(tables::Trailer, {{"TrailerKey", 1}, {"TrailerId", "L1"}, {"Make", "WABASH"}, {"Model", "DURAPLATE"}})
            .add(tables::Driver, {{"DriverKey", 1}, {"LastName", "Doe"}, {"FirstName", "ROBERTO"},
                                  {"MiddleName", "ALEJANDRO"}})
            .add(tables::Trip, {{"TripKey", 1}, {"TruckNo", 1}})
            .add(tables::TripDriver, {{"TripDriverNo", 1}, {"TripKey", 1}, {"DriverKey", 1}})
            .add(tables::TripTrailer, {{"TripTrailerNo", 1}, {"TripKey", 1}, {"TrailerKey", 1}})
            .add(tables::TsCity, {{"TSCityKey", 1}, {"City", "COUNCIL BLUFFS"}, {"State", "IA"},
                                  {"TruckStop", "PILOT TRAVEL CENTER 1234"}})
            .add(tables::Route, {{"RouteKey", "I80E"}, {"StateID", "IA"}, {"Description", "OMAHA TO DES MOINES"}})
            .add(tables::RouteSeg, {{"RouteKey", "I80E"}, {"RouteSegment", 10}, {"StateID", "IA"},
                                    {"TaxableMilesLoaded", 135}, {"SegmentDesc", "COUNCIL BLUFFS TO DES MOINES"}});
        syncKeys();
    }
};

// Opens every dialog of the menu and checks each as it is shown.
void checkEveryMenuDialog(shell::TLedgrixMain& main) {
    shell::installHintRouter();
    CheckingMessages messages(main.MainStatusBar);
    for (const shell::MenuCommand* command : shell::allCommands()) {
        if (command->kind != shell::CommandKind::Standard || !command->dialog)
            continue;
        main.runCommand(*command);
    }
    EXPECT_GT(messages.checked.size(), 20);
    EXPECT_EQ(messages.problems.join(u'\n').toStdString(), "");
}

TEST_F(DialogLayoutTest, EveryMenuDialogFitsReadsAndTabsThroughItsInputs) {
    checkEveryMenuDialog(mainWindow());
}

// Shift+Tabs from the opened dialog's first control until one with a hint has
// the focus (backwards: an editable grid keeps Tab for its cells, and a master
// editor's grid follows its search box), and records what its status bar reads.
class TabbingToAHint final : public SafeAnswers {
public:
    int showModal(QObject& object, const std::function<int()>&) override {
        auto* dialog = qobject_cast<QDialog*>(&object);
        if (!dialog)
            return 0;
        dialog->show();
        dialog->activateWindow();
        QApplication::processEvents();
        for (int tabs = 0; tabs < 80; ++tabs) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus)
                break;
            if (QStatusBar* bar = ui::ownStatusBar(focus))
                readable = bar->height() >= bar->fontMetrics().height();
            if (!focus->statusTip().isEmpty()) {
                hint = data::TUtilityProcForm::longHint(focus->statusTip());
                if (QStatusBar* bar = ui::ownStatusBar(focus))
                    shown = bar->currentMessage();
                break;
            }
            QTest::keyClick(focus, Qt::Key_Tab, Qt::ShiftModifier);
        }
        dialog->hide();
        return 0;
    }

    QString hint;
    QString shown;
    bool readable = false;
};

// A clerk keying by Tab reads each control's hint in the dialog's status bar.
TEST_F(DialogLayoutTest, AControlReachedByTabShowsItsHintInTheDialogsStatusBar) {
    shell::installHintRouter();
    // The tractor editor's controls have no hints: its bar only keeps a readable line.
    const std::pair<const char*, bool> dialogs[] = {{"EditLogsOptionClick", true},
                                                    {"EditCompanyInformationOptionClick", true},
                                                    {"EditDriversOptionClick", true},
                                                    {"EditTrucksOptionClick", false}};
    for (const auto& [handler, hinted] : dialogs) {
        SCOPED_TRACE(handler);
        TabbingToAHint tabbing;
        mainWindow().runCommand(QString::fromLatin1(handler));
        EXPECT_EQ(!tabbing.hint.isEmpty(), hinted);
        EXPECT_EQ(tabbing.shown.toStdString(), tabbing.hint.toStdString());
        EXPECT_TRUE(tabbing.readable);
    }
}

// Tabs on the trip dialog's Trip page to Remove Driver, whose hint its status
// bar then reads, and turns to the next page with Ctrl+PgDn: records what the
// bar reads on either page.
class HintAcrossTripPages final : public SafeAnswers {
public:
    int showModal(QObject& object, const std::function<int()>&) override {
        auto* dialog = qobject_cast<entry::TEditTrip*>(&object);
        if (!dialog)
            return 0;
        dialog->show();
        dialog->activateWindow();
        QApplication::processEvents();
        QWidget* remove = dialog->PageTripItems->RemoveDriverBtn;
        for (int tabs = 0; tabs < 80 && QApplication::focusWidget() && QApplication::focusWidget() != remove; ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        reached = QApplication::focusWidget() == remove;
        onTripPage = dialog->TripStatusBar->currentMessage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QApplication::processEvents();
        turned = dialog->activePage() != data::TripPage::Trip;
        onNextPage = dialog->TripStatusBar->currentMessage();
        dialog->hide();
        return 0;
    }

    bool reached = false;
    bool turned = false;
    QString onTripPage;
    QString onNextPage;
};

// A hint goes with its control: the page turned to does not read the hint
// of a button left on the page before.
TEST_F(DialogLayoutTest, AHintDoesNotStayOnTheNextPageOfTheTripDialog) {
    shell::installHintRouter();
    HintAcrossTripPages pages;
    mainWindow().runCommand(QStringLiteral("EditLogsOptionClick"));
    ASSERT_TRUE(pages.reached);
    EXPECT_EQ(pages.onTripPage.toStdString(), "Remove the selected driver from the trip");
    ASSERT_TRUE(pages.turned);
    EXPECT_NE(pages.onNextPage.toStdString(), "Remove the selected driver from the trip");
}

// The main window's menus: no two entries of one menu share an access key.
TEST_F(DialogLayoutTest, NoTwoEntriesOfAMenuShareAnAccessKey) {
    QStringList problems;
    std::function<void(const QString&, const QList<QAction*>&)> check = [&](const QString& where,
                                                                           const QList<QAction*>& actions) {
        QStringList captions;
        for (QAction* action : actions) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            if (!accessKey(action->text()).isNull())
                captions << action->text();
            if (action->menu())
                check(action->text(), action->menu()->actions());
        }
        for (const QString& clash : clashes(captions))
            problems << where + QStringLiteral(": ") + clash;
    };
    check(QStringLiteral("menu bar"), mainWindow().menuBar()->actions());
    EXPECT_EQ(problems.join(u'\n').toStdString(), "");
}

// A year of stored sets: four quarterly calculation sets (one posted), a
// state set, and the rate sets of the year, so the lists of the tax reports
// and of posting hold rows.
class DialogLayoutWithSetsTest : public DialogLayoutTest {
protected:
    void SetUp() override {
        DialogLayoutTest::SetUp();
        TripDataBuilder sets;
        for (int quarter = 1; quarter <= 4; ++quarter) {
            const ledgrix::Date start = ledgrix::Date::fromYmd(2025, 3 * quarter - 2, 1);
            sets.add(tables::TaxId, {{"TaxCalculationID", quarter},
                                     {"CalculationDate", start.addDays(100)},
                                     {"TaxPeriodNumber", quarter},
                                     {"Posted", quarter == 1},
                                     {"TaxYear", 2025},
                                     {"StartDate", start},
                                     {"EndDate", data::TdateUtils::QuarterEnd(start)},
                                     {"IFTATotalMiles", 62345},
                                     {"IFTATotalGallons", 9876},
                                     {"CalculationType", "F"},
                                     {"FleetMPG", db::Value(*ledgrix::Fixed::parse("6.3127"))},
                                     {"PeriodType", "Q"}});
            sets.add(tables::StateTaxRate, {{"StateId", "KY"},
                                            {"TaxYear", 2025},
                                            {"TaxQuarter", quarter},
                                            {"EffectiveDate", start},
                                            {"TaxRateSetNo", quarter},
                                            {"IFTASortOrder", 1}});
        }
        sets.add(tables::StateCalcId, {{"TaxCalculationID", 2},
                                       {"StateId", "KY"},
                                       {"CalculationDate", ledgrix::Date::fromYmd(2025, 7, 10)},
                                       {"TaxPeriodNumber", 2},
                                       {"TaxYear", 2025},
                                       {"IntervalType", "Q"}});
        syncKeys();
    }
};

TEST_F(DialogLayoutWithSetsTest, EveryMenuDialogHeadsItsListsInWordsAndShowsAYearOfSets) {
    checkEveryMenuDialog(mainWindow());
}

}  // namespace
}  // namespace ledgrix::test
