/*
 * Checks how version strings are looked up, pushed into linked controls and shown in the about
 * box. Three cases hand TVersionInfo a reader lambda that builds a VersionResource from the file
 * name alone, so the names they use need not exist on disk. Controls are linked first; SetFileName
 * then runs the reader and refreshes them without a separate call to UpdateControls. The last case
 * turns to the helpers that list the parameters of a database alias and cut a program path down to
 * its folder.
 */
#include "shell/about_box.h"
#include "shell/version_info.h"
#include "support/db_fixture.h"
#include "support/ensure_application.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace ledgrix::shell {
namespace {

void ensureApplication() { test::ensureApplication("shell_maint_tests"); }

// The string is filed under its full sub-block path, not under the bare key: FileVersion with
// {0x0409, 0x04E4} becomes \StringFileInfo\040904e4\FileVersion. A lookup has to build the same
// path to find it.
VersionResource resourceWith(VersionTranslation translation, const QString& key, const QString& value) {
    VersionResource resource;
    resource.present = true;
    resource.translation = translation;
    resource.strings[versionSubBlock(translation, key)] = value;
    return resource;
}

// Both numbers are written as four hex digits with leading zeros and joined without a separator:
// 0x0409 gives 0409, 0x04E4 gives 04e4.
TEST(VersionInfo, SubBlockUsesLowerCaseHexOfFirstTranslation) {
    EXPECT_EQ(QStringLiteral("\\StringFileInfo\\040904e4\\FileVersion"),
              versionSubBlock({0x0409, 0x04E4}, QStringLiteral("FileVersion")));
}

TEST(VersionInfo, ProgramStringsComeFromTheBuildVersion) {
    ensureApplication();
    TVersionInfo info;
    EXPECT_TRUE(info.hasResource());
    EXPECT_EQ(QStringLiteral(LEDGRIX_VERSION), info.GetValue(QStringLiteral("FileVersion")));
    EXPECT_EQ(QStringLiteral(LEDGRIX_VERSION), info.GetValue(QStringLiteral("ProductVersion")));
    EXPECT_EQ(QStringLiteral("Copyright \u00A9 Marrowick Software"), info.GetValue(QStringLiteral("LegalCopyRight")));
    // An unknown key gives an empty string, not an error. Qt compares null and empty strings as
    // equal, so either would pass here.
    EXPECT_EQ(QString(), info.GetValue(QStringLiteral("NoSuchKey")));
}

TEST(VersionInfo, LinksTakeTheirKeysInLabelsAndEditBoxes) {
    ensureApplication();
    TVersionInfo info(nullptr, [](const QString& file) {
        // Names other than other.exe get a default resource, which counts as not present.
        if (file != QStringLiteral("other.exe"))
            return VersionResource{};
        VersionResource r = resourceWith({0x0409, 0x04E4}, QStringLiteral("FileVersion"), QStringLiteral("2.3.4.5"));
        r.strings[versionSubBlock({0x0409, 0x04E4}, QStringLiteral("CompanyName"))] = QStringLiteral("Acme");
        return r;
    });
    QLabel label;
    QLineEdit edit;
    QObject plain;
    info.setLink(TVersionInfo::CtlFileVersion, &label);
    info.setLink(TVersionInfo::CtlCompanyName, &edit);
    // A plain QObject has no text to set, and the resource holds no product name either. The link
    // shows that the refresh gets past such an object and still fills the other two controls.
    info.setLink(TVersionInfo::CtlProductName, &plain);
    info.SetFileName(QStringLiteral("other.exe"));
    EXPECT_EQ(QStringLiteral("2.3.4.5"), label.text());
    EXPECT_EQ(QStringLiteral("Acme"), edit.text());
    EXPECT_EQ(QStringLiteral("other.exe"), info.fileName());
}

TEST(VersionInfo, FileWithoutResourceLeavesControlsAsTheyWere) {
    ensureApplication();
    TVersionInfo info(nullptr, [](const QString& file) {
        return file == QStringLiteral("a.exe") ? resourceWith({0x0409, 0x04E4}, QStringLiteral("FileVersion"),
                                                              QStringLiteral("1.2.3.4"))
                                               : VersionResource{};
    });
    QLabel label;
    info.setLink(TVersionInfo::CtlFileVersion, &label);
    info.SetFileName(QStringLiteral("a.exe"));
    // The second file has no resource. The label keeps the text of a.exe, while GetValue already
    // answers for b.exe, so control and object differ from here on.
    info.SetFileName(QStringLiteral("b.exe"));
    EXPECT_EQ(QStringLiteral("1.2.3.4"), label.text());
    EXPECT_FALSE(info.hasResource());
    EXPECT_EQ(QString(), info.GetValue(QStringLiteral("FileVersion")));
}

TEST(VersionInfo, FreedControlIsUnlinked) {
    ensureApplication();
    TVersionInfo info;
    auto label = std::make_unique<QLabel>();
    info.setLink(TVersionInfo::CtlFileVersion, label.get());
    // The link does not own the label. Destroying the label must clear the link by itself, since
    // nobody calls setLink again.
    label.reset();
    EXPECT_EQ(nullptr, info.link(TVersionInfo::CtlFileVersion));
    info.UpdateControls();  // must not touch the freed label
}

TEST(VersionInfo, UnreadableResourceRaisesWithTheFileName) {
    ensureApplication();
    TVersionInfo info(nullptr, [](const QString& file) -> VersionResource {
        // The reader's own exception must not reach the caller as it is: SetFileName turns it into
        // eVersionInfoError, whose message names the file and not the cause.
        if (file == QStringLiteral("bad.exe"))
            throw std::runtime_error("read failed");
        return {};
    });
    try {
        info.SetFileName(QStringLiteral("bad.exe"));
        FAIL() << "no error";
    } catch (const eVersionInfoError& e) {
        EXPECT_EQ(QStringLiteral("Cannot retrieve Version Information for bad.exe"), e.message());
    }
}

TEST(VersionInfo, AboutBoxShowsVersionAndCopyright) {
    ensureApplication();
    TAboutBox box;
    // The box is never put on screen here, so its show handler is called by hand.
    box.FormShow();
    EXPECT_EQ(QStringLiteral(LEDGRIX_VERSION), box.FileVersionLabel->text());
    EXPECT_EQ(QStringLiteral("Copyright \u00A9 Marrowick Software"), box.ProductLegalLabel->text());
    EXPECT_EQ(QStringLiteral("About"), box.windowTitle());
}

TEST(VersionInfo, MoreInfoListsAliasParameters) {
    test::TempDataSet data;
    const QStringList lines = aliasParameterLines(data.session(), QStringLiteral("zyn"));
    ASSERT_EQ(1, lines.size());
    // Only the prefix is compared, because the folder behind it belongs to the temporary data set.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("PATH="))) << lines[0].toStdString();
    EXPECT_EQ(QStringList(), aliasParameterLines(data.session(), QStringLiteral("nosuch")));
    // The folder keeps its trailing slash, so a file name can be appended directly.
    EXPECT_EQ(QStringLiteral("/opt/ledgrix/"), programFolder(QStringLiteral("/opt/ledgrix/ledgrix")));
}

}  // namespace
}  // namespace ledgrix::shell
