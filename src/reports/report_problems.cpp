/*
 * Gathers the problems with a dialog's options as lines of text and shows them in one error box,
 * so a caller adds each problem first and calls showIfAny() once at the end.
 */
#include "reports/report_problems.h"

#include "platform/ui/message_service.h"

namespace ledgrix::reports {

namespace {
const QString LineBreak = QStringLiteral("\r\n");
const QString SolutionPrefix = QStringLiteral("Solution:");
}  // namespace

const QString StartAfterEndProblem = QStringLiteral(
    "The report start date must be earlier than the report end date. Solution: Change the dates so that the "
    "start date is earlier than the end date.");

void ReportProblems::add(const QString& problem, const QString& solution, Placement placement) {
    // Trimmed before the prefix test, so leading blanks cannot cause a second prefix: " Pick a
    // trip." becomes "Solution: Pick a trip."
    QString remedy = solution.trimmed();
    if (!remedy.startsWith(SolutionPrefix))
        remedy = SolutionPrefix + QLatin1Char(' ') + remedy;
    const QString separator = placement == Placement::SameLine ? QStringLiteral(" ") : LineBreak;
    m_problems << problem.trimmed() + separator + remedy;
}

void ReportProblems::addText(const QString& problemAndSolution) { m_problems << problemAndSolution; }

QString ReportProblems::text() const { return m_problems.join(LineBreak); }

bool ReportProblems::showIfAny() const {
    if (m_problems.isEmpty())
        return false;
    ui::showError(text());
    return true;
}

void checkDateOrder(ReportProblems& problems, ledgrix::Date start, ledgrix::Date end) {
    // A range of one day, start equal to end, adds no problem.
    if (start > end)
        problems.addText(StartAfterEndProblem);
}

}  // namespace ledgrix::reports
