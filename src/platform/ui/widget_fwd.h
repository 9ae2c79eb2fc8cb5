#pragma once
// Forward declarations of the Qt widgets and events the dialog headers hold
// as members or name in their handlers, so that a header lists none itself.

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;
