#pragma once
// Posting of calculation sets to history (Actions > Post to History): the
// unposted IFTA and state sets in a check list, a comment, and Post, which
// hands the ticked sets to TaxPosting (one transaction: all or nothing).

#include "platform/ui/widget_fwd.h"
#include "tax/tax_posting.h"

#include <QDialog>
#include <vector>

class QHeaderView;
class QListWidgetItem;

namespace ledgrix::db {
class Table;
}

namespace ledgrix::tax {

// Texts of the dialog's boxes.
extern const QString NoTaxRecordsText;     // "There are no tax records to post to history"
extern const QString NoItemsInListText;    // "There are no items in the list."
extern const QString NoItemsToPostText;    // "There are no items to post."
extern const QString NothingTickedText;    // "You must check at least one state to report"
extern const QString ConfirmPostText;      // "This will delete the data from the calculation tables ..."
extern const QString PostingCanceledText;  // "Posting canceled."
extern const QString NothingPostedText;    // added to the reason of a failed post
// "Tax calculations posted to history. Total detail records posted:" and the three counts.
QString postedText(const PostingCounts& counts);
// The ticked sets another user posted since the list was shown (told before the counts).
QString postedMeanwhileText(const std::vector<PostingItem>& sets);

class TPostTaxForm : public QDialog {
    Q_OBJECT
public:
    explicit TPostTaxForm(QWidget* owner = nullptr);
    ~TPostTaxForm() override;  // closes the tables FormActivate opened

    void FormActivate();
    void BuildUnpostedList();
    void postBtnClick();
    void selectallBtnClick();
    void selectnoneBtnClick();
    void flipSelBtnClick();
    void unpostedListChange(int index, bool checked);
    void FormClose();

    QHeaderView* HeaderControl1 = nullptr;
    QListWidget* unpostedList = nullptr;
    QPushButton* selectallBtn = nullptr;
    QPushButton* selectnoneBtn = nullptr;
    QPushButton* flipSelBtn = nullptr;
    QLabel* PostDateLabel = nullptr;
    QPlainTextEdit* postingComments = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* postBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* postingStatusBar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void setTicks(int mode);  // 0 none, 1 all, 2 invert
    // Lays the heading's sections over the lines' columns.
    void alignHeading();
    // The whole line of an item, with the set it names after the caret.
    static QString lineOf(const QListWidgetItem& item);
    bool m_activated = false;
    std::vector<db::Table*> m_opened;
};

// The dialog while a command shows it; nullptr otherwise.
inline TPostTaxForm* PostTaxForm = nullptr;

}  // namespace ledgrix::tax
