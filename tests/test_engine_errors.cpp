// The engine's failures that a user meets say first, in Slovenian, what happened, and then give the
// engine's own text on the next line: at start-up and in the upgrade's log alike. Each case is made
// for real against the embedded engine.

#include "TestDb.h"
#include "qt_test_support.h"

#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "store/uDMMain.h"
#include "store/uUpgradeDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using testsupport::PrintTo;

// The error of opening the database at path.
data::DbError openError(const QString& path) {
    data::Connection c(testdb::paramsFor(path));
    try {
        c.open();
    } catch (const data::DbError& e) {
        return e;
    }
    ADD_FAILURE() << "the database opened: " << path.toStdString();
    return data::DbError(QString());
}

// The sentence on the first line, and the engine's text, unchanged, after it.
void expectSaid(const data::DbError& e, const QString& sentence, const char* engineWords) {
    const QString text = e.message();
    EXPECT_TRUE(text.startsWith(sentence + QLatin1Char('\n'))) << text.toStdString();
    EXPECT_TRUE(text.section(QLatin1Char('\n'), 1).contains(QLatin1String(engineWords))) << text.toStdString();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct OpenCase {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make; // gives the path to open
    QString sentence;
    const char* engineWords;
};

class EngineFailure : public ::testing::TestWithParam<OpenCase> {};

TEST_P(EngineFailure, OpeningSaysWhatHappenedFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    expectSaid(openError(GetParam().make(dir)), GetParam().sentence, GetParam().engineWords);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineFailure,
    ::testing::Values(
        OpenCase{"FileMissing", [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("PREMAKNJENA.FDB")); },
                 QStringLiteral("Datoteke baze ni: morda je bila premaknjena, preimenovana ali izbrisana."),
                 "No such file or directory"},
        OpenCase{"FolderMissing", [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("ni/BAZA.FDB")); },
                 QStringLiteral("Datoteke baze ni: morda je bila premaknjena, preimenovana ali izbrisana."), "open"},
        OpenCase{"NotADatabase",
                 [](const QTemporaryDir& d) {
                     const QString p = d.filePath(QStringLiteral("SLIKA.FDB"));
                     QByteArray page(32768, '\0');
                     for (int i = 0; i < page.size(); ++i)
                         page[i] = char((i * 7919) % 251);
                     writeFile(p, page);
                     return p;
                 },
                 QStringLiteral("Datoteka baze je poškodovana ali ni baza tega programa."), "not a valid database"},
        OpenCase{"AFolderInsteadOfAFile", [](const QTemporaryDir& d) { return d.path(); },
                 QStringLiteral("Datoteke baze ni mogoče brati ali pisati."), "Is a directory"}),
    testsupport::CaseName());

TEST(EngineFailureNoAccess, AFileTheProgramMayNotReadSaysSo) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which the file's permissions do not stop";
    testdb::TempDatabase db;
    ASSERT_TRUE(QFile::setPermissions(db.path, QFileDevice::Permissions()));
    expectSaid(openError(db.path), QStringLiteral("Program nima dostopa do datoteke baze."), "Permission denied");
}

// A full disk: a small file system of its own, mounted for the test (where the system lets the
// test mount one), on which the database grows until nothing more fits.
class SmallFileSystem {
public:
    SmallFileSystem() {
        m_mounted = m_dir.isValid() &&
                   ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=3m") == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

TEST(EngineFailureDiskFull, WritingOnAFullDiskSaysSo) {
    SmallFileSystem fs;
    if (!fs.mounted())
        GTEST_SKIP() << "this system does not let the test mount a small file system";
    const QString path = fs.filePath(QStringLiteral("POLNA.FDB"));
    schema::createDatabase(testdb::paramsFor(path));
    data::Connection c(testdb::paramsFor(path));
    data::Query q(c, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, BESEDILO) "
                                    "VALUES (GEN_ID(ZJ_NAR_KUPCI_GEN, 1), 1, 0, LPAD('', 30000, 'x'))"));
    std::optional<data::DbError> failure;
    for (int i = 0; i < 400 && !failure; ++i) { // 12 MB at most into 3 MB
        try {
            q.execSQL();
        } catch (const data::DbError& e) {
            failure = e;
        }
    }
    ASSERT_TRUE(failure) << "the small file system never filled";
    expectSaid(*failure, QStringLiteral("Na disku ni več prostora za bazo."), "No space left on device");
    c.close();
}

TEST(EngineFailureUpgradeLog, TheUpgradeLogSaysItToo) {
    TempCurrentDir dir;
    const QString missing = dir.path() + QStringLiteral("/PREMAKNJENA.FDB");
    TdmMain dm;
    EXPECT_THROW(dm.DataModuleCreate(testdb::programFolder(), {missing}), data::DbError);
    ModalAnswerer answerer; // closes the log window that stays open after a failure
    const QString log = NadgradiBazo(nullptr, dm, 0);
    EXPECT_TRUE(log.startsWith(QStringLiteral("Napaka pri nadgradnji verzije 0 \r\n"
                                              "Datoteke baze ni: morda je bila premaknjena, preimenovana ali izbrisana.\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(missing)) << log.toStdString();
}

} // namespace
