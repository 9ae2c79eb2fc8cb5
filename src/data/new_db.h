#pragma once
// A new, empty data set: every stored table made in a directory that holds no
// data set (or in a new folder inside one), optionally with the current state
// agency and tax-rate tables copied over and the alias "zyn" moved there.
//
// The logic of the new data set dialog (TnewDataDirForm), kept apart from it
// so it runs without a window. Messages go through the message service.

#include <QString>
#include <functional>

namespace ledgrix::data {

class TDBTools;

// A directory holds a data set when its trip table "zynTrip.db" is there.
// Never creates a database file in a directory that has none.
bool holdsDataSet(const QString& directory);

// What the dialog offers for the directory and folder chosen now. Create is
// enabled while the selected directory holds no data set and no new folder is
// asked for, or while a non-empty new folder name is typed (a new folder may
// be made even inside a directory that holds a data set).
class NewDataDirChoice {
public:
    void selectDirectory(const QString& directory);  // evaluates it at once
    void setMakeNewFolder(bool on);                   // unticking empties the name
    void setFolderName(const QString& name);

    const QString& directory() const { return m_directory; }
    bool makeNewFolder() const { return m_makeNewFolder; }
    const QString& folderName() const { return m_folderName; }

    // The selected directory holds no data set.
    bool locationUsable() const { return m_usable; }
    bool createEnabled() const;
    bool greenLight() const;
    // "Okay to create data files" with the green light, else "Existing Ledgrix Data Directory".
    QString lightText() const;

private:
    QString m_directory;
    QString m_folderName;
    bool m_makeNewFolder = false;
    bool m_usable = false;
};

struct NewDataSetRequest {
    QString directory;           // the selected directory
    bool makeNewFolder = false;  // create `folderName` inside it first
    QString folderName;
    bool copyStateFiles = false; // copy the current zynState and StateTaxRate tables
    bool changeAlias = false;    // point "zyn" at the new data set and open it there
};

class NewDataSet {
public:
    // Share of the state-table copy done, 0..100.
    using Progress = std::function<void(int percent)>;

    explicit NewDataSet(TDBTools& tools) : m_tools(tools) {}

    // Creates the data set. True when every table was created (the dialog's
    // OK); false when the folder could not be made (nothing created) or a
    // table failed (reported and skipped; the copy and the alias change still
    // run). A failed copy is reported and ends the run before the alias
    // change. An exception from the layout check of the final opening passes
    // to the caller; succeeded() then still tells whether the tables were made.
    bool create(const NewDataSetRequest& request, const Progress& progress = {});

    bool succeeded() const { return m_succeeded; }
    // Where the tables went: a directory ending in "/" ("" before create()).
    const QString& target() const { return m_target; }

private:
    bool makeFolder(const NewDataSetRequest& request);
    bool makeTables();
    void makeWorkFolders();
    void seedKeyCounters();
    void copyStateTables(const Progress& progress);
    void moveAlias();

    TDBTools& m_tools;
    QString m_target;
    bool m_succeeded = false;
};

}  // namespace ledgrix::data
