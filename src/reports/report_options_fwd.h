#pragma once
// Forward declarations for the headers of the report options dialogs: the Qt
// controls they hold as members and the shared report types they name.

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace ledgrix::ui {
class CheckTree;
class DatasetGrid;
}  // namespace ledgrix::ui

namespace ledgrix::reports {
class OptionGroup;
class ReportForm;
class ReportOptionsFrame;
class ReportProblems;
class ReportRun;
class SelectedOnlyOption;
}  // namespace ledgrix::reports
