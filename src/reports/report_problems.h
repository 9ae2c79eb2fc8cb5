#pragma once
// The problems Print finds in a dialog's options, collected into one error
// box: one problem a line, each with its remedy, a sentence that begins
// "Solution:", on the same line or on the next.

#include "platform/core/date.h"

#include <QString>
#include <QStringList>

namespace ledgrix::reports {

class ReportProblems {
public:
    enum class Placement { SameLine, NextLine };

    // `solution` is the remedy sentence, "Solution: ..." (the prefix is added
    // when it is missing).
    void add(const QString& problem, const QString& solution, Placement placement = Placement::SameLine);
    // A problem quoted with its remedy already in the text.
    void addText(const QString& problemAndSolution);

    bool isEmpty() const { return m_problems.isEmpty(); }
    int count() const { return static_cast<int>(m_problems.size()); }
    // The problems separated by a line break ("\r\n").
    QString text() const;
    // Shows the one error box when there is a problem; true when it did.
    bool showIfAny() const;

private:
    QStringList m_problems;
};

// The check most dialogs share: a start date later than the end date.
extern const QString StartAfterEndProblem;
void checkDateOrder(ReportProblems& problems, ledgrix::Date start, ledgrix::Date end);

}  // namespace ledgrix::reports
