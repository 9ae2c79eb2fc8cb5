/*
 * Lets the clerk tick unposted calculation sets and post them to the history tables with a
 * comment. The first show opens the tables needed and fills the list; each item shows aligned
 * columns but keeps its full line as item data, from which the status bar text and the posting
 * item are read. Posting goes through TaxPosting, after which the list is rebuilt and the outcome
 * told, including sets that other users posted or deleted in the meantime. Tables that the form
 * opened itself stay open until it is destroyed.
 */
#include "tax/post_tax_form.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
#include "reports/report_options_frame.h"
#include "tax/listed_set_check.h"
#include "tax/tax_sql.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <optional>

namespace ledgrix::tax {

const QString NoTaxRecordsText = QStringLiteral("There are no tax records to post to history");
const QString NoItemsInListText = QStringLiteral("There are no items in the list.");
const QString NoItemsToPostText = QStringLiteral("There are no items to post.");
const QString NothingTickedText = QStringLiteral("You must check at least one state to report");
const QString ConfirmPostText = QStringLiteral(
    "This will delete the data from the calculation tables after it is posted to the history tables. Are you "
    "certain you want to post the selected calculation set(s) to history.");
const QString PostingCanceledText = QStringLiteral("Posting canceled.");
const QString NothingPostedText = QStringLiteral("Nothing was posted to history.");

QString postedText(const PostingCounts& counts) {
    return QStringLiteral("Tax calculations posted to history. Total detail records posted:") +
           QStringLiteral("\r\n") + QString::number(counts.taxDetails) + QStringLiteral(" tax detail records ") +
           QStringLiteral("\r\n") + QString::number(counts.tractorDetails) +
           QStringLiteral(" tractor detail records ") + QStringLiteral("\r\n") + QString::number(counts.stateDetails) +
           QStringLiteral(" state detail records ");
}

// The caller checks that `sets` is not empty. Sets 2 and 3, the latter a state set for NM, are
// named as "2, 3 (NM)".
QString postedMeanwhileText(const std::vector<PostingItem>& sets) {
    QStringList names;
    for (const PostingItem& set : sets)
        names << (set.isStateSet() ? QStringLiteral("%1 (%2)").arg(set.id).arg(set.state) : QString::number(set.id));
    return QStringLiteral("Another user posted calculation set(s) %1 to history after this list was shown; they "
                          "were not posted again. The list now shows the sets still unposted.")
        .arg(names.join(QStringLiteral(", ")));
}

namespace {

// The two known error types carry their own message; any other exception gives its what() text,
// read in the local 8-bit encoding.
QString failureText(const std::exception& error) {
    if (const auto* post = dynamic_cast<const eDBTaxPostError*>(&error)) return post->message();
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&error)) return dbError->message();
    return QString::fromLocal8Bit(error.what());
}

}  // namespace

// Only builds the widgets; the tables and the list wait for the first show.
TPostTaxForm::TPostTaxForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("PostTaxForm"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("Select Tax to Post to History"));

    // The model has no rows: it only supplies the seven titles to a header that stands apart from
    // the list, which is why alignHeading() has to set the section widths.
    auto* headerModel = new QStandardItemModel(0, 7, this);
    headerModel->setHorizontalHeaderLabels({QString(), QStringLiteral("ID"), QStringLiteral("For"),
                                            QStringLiteral("Year"), QStringLiteral("Start Date"),
                                            QStringLiteral("End Date"), QStringLiteral("State")});
    HeaderControl1 = new QHeaderView(Qt::Horizontal, this);
    HeaderControl1->setObjectName(QStringLiteral("HeaderControl1"));
    HeaderControl1->setModel(headerModel);
    HeaderControl1->setSectionsClickable(false);
    // One line of titles: a header without a view would take any height the layout offers.
    HeaderControl1->setFixedHeight(HeaderControl1->fontMetrics().height() +
                                   2 * HeaderControl1->style()->pixelMetric(QStyle::PM_HeaderMargin) + 2);
    // Titles over the values' ends; the last, wider than its values, starts
    // over its column and takes the rest of the line.
    HeaderControl1->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An alignment given by the model wins over the header's default one, so this changes the
    // State title alone.
    headerModel->setHeaderData(6, Qt::Horizontal, QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter),
                               Qt::TextAlignmentRole);
    HeaderControl1->setStretchLastSection(true);

    unpostedList = new QListWidget(this);
    unpostedList->setObjectName(QStringLiteral("unpostedList"));
    // The columns are made of characters, so they line up with each other and with the heading
    // only in a fixed-width font.
    unpostedList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    reports::showRows(*unpostedList, reports::SetListRows);
    // itemChanged comes for a click on a check box and also for ticks set in code, so the All,
    // None and Invert buttons pass through here too.
    connect(unpostedList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        unpostedListChange(unpostedList->row(item), item->checkState() == Qt::Checked);
    });

    selectallBtn = new QPushButton(QStringLiteral("All"), this);
    selectallBtn->setObjectName(QStringLiteral("selectallBtn"));
    selectnoneBtn = new QPushButton(QStringLiteral("None"), this);
    selectnoneBtn->setObjectName(QStringLiteral("selectnoneBtn"));
    flipSelBtn = new QPushButton(QStringLiteral("Invert"), this);
    flipSelBtn->setObjectName(QStringLiteral("flipSelBtn"));
    connect(selectallBtn, &QPushButton::clicked, this, [this] { selectallBtnClick(); });
    connect(selectnoneBtn, &QPushButton::clicked, this, [this] { selectnoneBtnClick(); });
    connect(flipSelBtn, &QPushButton::clicked, this, [this] { flipSelBtnClick(); });

    PostDateLabel = new QLabel(this);
    PostDateLabel->setObjectName(QStringLiteral("PostDateLabel"));
    postingComments = new QPlainTextEdit(this);
    postingComments->setObjectName(QStringLiteral("postingComments"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("A comment entered in the Comments field becomes associated with each tax "
                                       "entry posted to history."));

    postBtn = new QPushButton(QStringLiteral("&Post"), this);
    postBtn->setObjectName(QStringLiteral("postBtn"));
    closeBtn = new QPushButton(QStringLiteral("Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(postBtn, &QPushButton::clicked, this, [this] { postBtnClick(); });
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);

    postingStatusBar = new QStatusBar(this);
    postingStatusBar->setObjectName(QStringLiteral("postingStatusBar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HeaderControl1);
    layout->addWidget(unpostedList, 1);
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(new QLabel(QStringLiteral("Select"), this));
    selectRow->addWidget(selectallBtn);
    selectRow->addWidget(selectnoneBtn);
    selectRow->addWidget(flipSelBtn);
    selectRow->addStretch(1);
    selectRow->addWidget(new QLabel(QStringLiteral("Posting Date:"), this));
    selectRow->addWidget(PostDateLabel);
    layout->addLayout(selectRow);
    // Alt+O reaches the comment (C is the Close kind's letter).
    auto* commentsLabel = new QLabel(QStringLiteral("C&omments:"), this);
    commentsLabel->setBuddy(postingComments);
    layout->addWidget(commentsLabel);
    auto* commentRow = new QHBoxLayout;
    commentRow->addWidget(postingComments, 2);
    commentRow->addWidget(Memo1, 1);
    layout->addLayout(commentRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(postBtn);
    buttons->addWidget(closeBtn);
    layout->addLayout(buttons);
    layout->addWidget(postingStatusBar);
    resize(620, 420);
}

// Closing the dialog normally only hides it, so the tables are given back here and not in
// reject(). A form shown again still has them open.
TPostTaxForm::~TPostTaxForm() {
    try {
        FormClose();
    } catch (...) {
        // closing a table does not fail in practice; a destructor never throws
    }
}

// The heading is measured on each show, because it depends on positions and fonts that are settled
// by then. It comes before FormActivate() so that it is already in place if that shows a box. The
// flag keeps later shows from opening the tables and rebuilding the list again.
void TPostTaxForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    alignHeading();
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

// Escape goes through the Close button, so both take the same way out. W puts the form's object
// name, PostTaxForm, in the status bar.
void TPostTaxForm::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeBtn->click();
        return;
    }
    if (event->key() == Qt::Key_W) {
        postingStatusBar->showMessage(objectName());
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// Opens the tables that posting needs, then fills the list. A table that cannot be opened does not
// stop the loop, so the clerk is told of each failing one before the form closes.
void TPostTaxForm::FormActivate() {
    data::TzynDataModule& m = data::zynDataModule();
    data::TDBTools& tools = data::DBTools();
    const std::pair<db::Table*, const char*> tables[] = {
        {&m.TaxIdTable, "Tax Id Table"},
        {&m.TaxidTaxRateSetTable, "Tax Id / TaxRateSet x-ref Table"},
        {&m.TaxCalculationTable, "Tax Calculation Table"},
        {&m.TaxHistoryTable, "Tax History Table"},
        {&m.TaxHistoryDetailTable, "Tax History Detail Table"},
        {&m.TruckHistoryTable, "Tractor History Table"},
        {&m.TruckHistoryDetailTable, "Tractor History Detail Table"},
        {&m.TruckCalculationTable, "Tractor Calculation Table"},
        {&m.TruckCalcIDTable, "Tractor Calculation ID Table"},
        {&m.StateCalcIdTable, "State Calculation ID Table"},
        {&m.StateCalculationTable, "State Calculation Table"},
        {&m.StateCalcHistoryTable, "State Calculation History Table"},
        {&m.StateCalcHistoryDetailTable, "State Calculation History Detail Table"},
        {&m.StateTaxRateTable, "State Tax Rate Table"},
        {&m.StateTaxRateHistoryTable, "State Tax Rate History Table"},
    };
    bool failed = false;
    for (const auto& [table, name] : tables) {
        // Read before CreateOrOpen, because afterwards the table is active either way. Only tables
        // that were closed go into m_opened; otherwise FormClose() would close tables that other
        // parts of the program had open.
        const bool wasOpen = table->active();
        if (tools.CreateOrOpen(*table)) {
            if (!wasOpen) m_opened.push_back(table);
        } else {
            failed = true;
            ui::showError(QStringLiteral("Unable to open ") + QString::fromLatin1(name) +
                          QStringLiteral(" - posting not allowed"));
        }
    }
    if (failed) {
        postBtn->setEnabled(false);
        // This still runs inside showEvent, so the close is queued and happens once control is
        // back in the event loop and the show is finished.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // With no header rows the form stays open with an empty list, and only its Close button is
    // left to use.
    if (!TaxPosting(sql::database()).anyTaxIdRows()) {
        ui::showError(NoTaxRecordsText);
        for (QPushButton* b : {postBtn, selectallBtn, selectnoneBtn, flipSelBtn}) b->setEnabled(false);
        return;
    }
    for (QPushButton* b : {selectallBtn, selectnoneBtn, flipSelBtn}) b->setEnabled(true);
    BuildUnpostedList();
    PostDateLabel->setText(ui::shortDate(ui::dateFormat().today()));
}

// Sets the heading's sections so that they end where the list's character columns end. It reads
// the widgets' laid-out positions, so it must run after the layout has placed them.
void TPostTaxForm::alignHeading() {
    // The first section spans the check boxes up to where a line's text
    // starts; the others are the lines' character columns.
    QStyleOptionViewItem item;
    item.initFrom(unpostedList);
    item.font = unpostedList->font();
    // The style leaves room for the check box only if the option says there is one; without this
    // the text would seem to start too far left.
    item.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
    item.rect = QRect(0, 0, unpostedList->viewport()->width(), unpostedList->fontMetrics().height());
    QStyle* style = unpostedList->style();
    // Qt's styles draw item text this far inside the text rectangle, so the margin is added to
    // find the first character.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, unpostedList) + 1;
    const int textLeft = unpostedList->viewport()->mapTo(unpostedList, QPoint(0, 0)).x() +
                         style->subElementRect(QStyle::SE_ItemViewItemText, &item, unpostedList).left() + textMargin;
    // The header and the list share a parent, so the difference of their x positions turns a place
    // in the list into one in the header.
    const int start = unpostedList->x() - HeaderControl1->x() + textLeft;
    HeaderControl1->resizeSection(0, start);
    // Section ends at the characters' own (fractional) places, so the error does not add up.
    const qreal charWidth = QFontMetricsF(unpostedList->font(), unpostedList).horizontalAdvance(QLatin1Char('0'));
    int section = 1;
    int characters = 0;
    int end = start;
    for (const int width : LineColumnWidths) {
        if (section >= HeaderControl1->count() - 1) break;  // the last takes the rest of the line
        characters += width;
        // Each end is rounded from the running total. With a start of 30, a character width of 7.5
        // and widths of 5 and 7, the ends are 30 + 38 = 68 and 30 + 90 = 120, so the second
        // section gets 52. Rounding each width by itself would give 38 + 53 = 91 and end one pixel
        // too far.
        const int next = start + qRound(characters * charWidth);
        HeaderControl1->resizeSection(section++, next - end);
        end = next;
    }
}

// Reads the full line kept as item data; the item's visible text is the shortened form and would
// not do for parseLine().
QString TPostTaxForm::lineOf(const QListWidgetItem& item) { return item.data(Qt::UserRole).toString(); }

void TPostTaxForm::BuildUnpostedList() {
    // Without the blocker, filling in each item would send itemChanged and run the status bar text
    // through all the sets. The view still updates, since it listens to the list's model and not
    // to this widget's signals.
    const QSignalBlocker quiet(unpostedList);
    unpostedList->clear();
    for (const UnpostedLine& line : TaxPosting(sql::database()).unpostedLines()) {
        // The clerk reads the columns; the line, which names its set after
        // the caret, stays with the item for the post to read back.
        auto* item = new QListWidgetItem(shownLineText(line.text), unpostedList);
        item->setData(Qt::UserRole, line.text);
        // The selectable flag is left out, so a row can be ticked but not highlighted; ticks are
        // the only choice that posting reads.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Mode 0 clears all ticks, 1 sets them and 2 inverts them. Each item whose state changes sends
// itemChanged, so the status bar ends up on the last row that changed.
void TPostTaxForm::setTicks(int mode) {
    if (unpostedList->count() == 0) {
        ui::showError(NoItemsInListText);
        return;
    }
    for (int i = 0; i < unpostedList->count(); ++i) {
        QListWidgetItem* item = unpostedList->item(i);
        const bool on = mode == 1 || (mode == 2 && item->checkState() != Qt::Checked);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void TPostTaxForm::selectallBtnClick() { setTicks(1); }
void TPostTaxForm::selectnoneBtnClick() { setTicks(0); }
void TPostTaxForm::flipSelBtnClick() { setTicks(2); }

// Shows what follows the last caret of the full line: "abc^2" gives "2". A line without a caret
// clears the status bar.
void TPostTaxForm::unpostedListChange(int index, bool /*checked*/) {
    QListWidgetItem* item = unpostedList->item(index);
    if (!item) return;
    const QString text = lineOf(*item);
    const qsizetype caret = text.lastIndexOf(QLatin1Char('^'));
    postingStatusBar->showMessage(caret < 0 ? QString() : text.mid(caret + 1));
}

// Checks the list and the ticks, asks for confirmation, posts, and then reports. Nothing is
// written before the clerk answers Yes.
void TPostTaxForm::postBtnClick() {
    if (unpostedList->count() == 0) {
        ui::showError(NoItemsToPostText);
        return;
    }
    std::vector<PostingItem> items;
    for (int i = 0; i < unpostedList->count(); ++i) {
        const QListWidgetItem* line = unpostedList->item(i);
        if (line->checkState() != Qt::Checked) continue;
        // A line that parseLine() cannot read adds no item, so the empty test below looks at
        // readable ticked sets and not just at ticks.
        if (const std::optional<PostingItem> item = parseLine(lineOf(*line))) items.push_back(*item);
    }
    if (items.empty()) {
        ui::showError(NothingTickedText);
        return;
    }
    if (ui::confirm(ConfirmPostText, ui::Buttons::YesCancel) != ui::Answer::Yes) {
        ui::showInformation(PostingCanceledText);
        return;
    }
    PostingCounts counts;
    // Declared outside the try block because its lists of deleted and already posted sets are read
    // after the post.
    TaxPosting posting(sql::database());
    try {
        // The busy cursor object ends with the try block, also when post() throws, so it is gone
        // before any box is shown.
        std::optional<ui::BusyCursor> busy(std::in_place);
        counts = posting.post(items, postingComments->toPlainText());
    } catch (const std::exception& error) {
        // The post was rolled back: the list still shows what is unposted.
        ui::showError(failureText(error) + QStringLiteral("\r\n") + NothingPostedText);
        return;
    }
    // Rebuilt before the boxes, because their texts say what the list now shows. The rebuild also
    // clears all ticks.
    BuildUnpostedList();
    const std::vector<PostingItem>& deleted = posting.deletedMeanwhile();
    // Three ticked sets with one deleted and two posted by others give 1 + 2 == 3, so nothing was
    // posted here. With one deleted and one posted by others, 2 != 3 and the counts are shown.
    const bool nonePosted = deleted.size() + posting.postedMeanwhile().size() == items.size();
    // The result can be dereferenced without a test because setChangedMeanwhileText() returns a
    // text for Deleted in every case.
    for (const PostingItem& set : deleted)
        ui::showError(*setChangedMeanwhileText(
            SetNow::Deleted, false, set.isStateSet() ? stateSetName(set.id, set.state) : QString::number(set.id),
            nonePosted ? QStringLiteral("nothing was posted") : QStringLiteral("the other ticked sets were posted")));
    if (!posting.postedMeanwhile().empty()) ui::showInformation(postedMeanwhileText(posting.postedMeanwhile()));
    if (!nonePosted) ui::showInformation(postedText(counts));
}

// Closes only what FormActivate() noted as opened here. Clearing the list makes a second call do
// nothing.
void TPostTaxForm::FormClose() {
    if (m_opened.empty()) return;
    data::TDBTools& tools = data::DBTools();
    for (db::Table* table : m_opened) tools.CloseTable(*table);
    m_opened.clear();
}

}  // namespace ledgrix::tax
