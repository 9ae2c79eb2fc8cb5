// Column titles made from stored field names, and the status bar a
// control's hints belong in.
#include "platform/ui/dataset_model.h"
#include "platform/ui/status_bar_target.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace ledgrix::ui {
namespace {

// A space goes before a capital that follows a small letter or a digit, as in Phone2 Ext. A run of
// capitals stays one word until its last capital starts the next: IFTASortOrder gives IFTA Sort
// Order. A digit starts no word, an underscore turns into the space, and an empty name gives an
// empty title.
TEST(FieldTitle, SplitsTheWordsOfAFieldName) {
    const std::pair<const char*, const char*> cases[] = {
        {"TaxRateSetNo", "Tax Rate Set No"}, {"IFTASortOrder", "IFTA Sort Order"}, {"StateID", "State ID"},
        {"StateId", "State Id"},             {"WDTDefaultRate", "WDT Default Rate"}, {"Description", "Description"},
        {"ID", "ID"},                         {"tml", "tml"},                       {"Address1", "Address1"},
        {"Phone2Ext", "Phone2 Ext"},          {"Fuel_Type", "Fuel Type"},          {"", ""},
    };
    for (const auto& [field, title] : cases)
        EXPECT_EQ(fieldTitle(QString::fromLatin1(field)).toStdString(), title) << field;
}

TEST(OwnStatusBar, TheNearestBarOfTheControlsOwnWindow) {
    QDialog outer;
    QStatusBar* outerBar = newStatusBar(&outer, QStringLiteral("outerBar"));
    auto* panel = new QWidget(&outer);
    auto* inPanel = new QPushButton(panel);
    auto* side = new QWidget(&outer);
    QStatusBar* sideBar = newStatusBar(side, QStringLiteral("sideBar"));
    auto* onSide = new QPushButton(side);
    // A child of outer in the object tree, yet a QDialog is a window of its own, so the search up
    // the parents must end here and not go on to outerBar.
    QDialog inner(&outer);
    auto* innerButton = new QPushButton(&inner);

    EXPECT_EQ(ownStatusBar(inPanel), outerBar);
    EXPECT_EQ(ownStatusBar(onSide), sideBar);
    EXPECT_EQ(ownStatusBar(innerButton), nullptr);  // another window: not the outer dialog's bar
}

TEST(NewStatusBar, KeepsAFullLineInASqueezedDialog) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* tall = new QLabel(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh"), &dialog);
    layout->addWidget(tall, 1);
    QStatusBar* bar = newStatusBar(&dialog, QStringLiteral("bar"));
    layout->addWidget(bar);
    // Eight lines of text do not fit in 60 pixels, so the layout has to squeeze something; the bar
    // must still keep the height of one line.
    dialog.setFixedSize(200, 60);
    dialog.show();
    EXPECT_GE(bar->height(), bar->fontMetrics().height());
    EXPECT_FALSE(bar->isSizeGripEnabled());
}

}  // namespace
}  // namespace ledgrix::ui
