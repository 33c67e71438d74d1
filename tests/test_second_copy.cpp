// A second copy of the program: the database file is open in another process, which the engine
// refuses with its own English lock error. Every place that shows that error says first, in
// Slovenian, what happened, and start-up goes on.

#include "LocalStore.h"
#include "qt_test_support.h"

#include "desktop/nastavitve/uNastavitve.h"
#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"
#include "store/uUpgradeDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <ibase.h>

#include <gtest/gtest.h>

namespace {

const QString kSecondCopy = QStringLiteral("Baza je že odprta v drugem zagnanem izvodu programa.");

// Another process holds a database open: the supplier test server keeps its own one open for as
// long as it runs, and ends when its standard input closes.
class SecondCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        holder.start(testdb::programFolder() + QStringLiteral("testserver"),
                     {"--port", "0", "--articles", "1", "--data", data.path(), "--until-eof"});
        ASSERT_TRUE(holder.waitForStarted(30000));
        QString out;
        while (!out.contains(QStringLiteral("posluša")) && holder.waitForReadyRead(60000))
            out += QString::fromUtf8(holder.readAllStandardOutput());
        ASSERT_TRUE(out.contains(QStringLiteral("posluša"))) << qPrintable(out);
    }
    void TearDown() override { stopHolder(); }

    void stopHolder() {
        if (holder.state() == QProcess::NotRunning)
            return;
        holder.closeWriteChannel();
        EXPECT_TRUE(holder.waitForFinished(60000));
    }
    QString heldDatabase() const { return data.path() + QStringLiteral("/DOBAVITELJ.FDB"); }

    // The store as start-up makes it: the opening fails, and its error is what the start-up box shows.
    QString startStore(TdmMain& dm) {
        try {
            dm.DataModuleCreate(testdb::programFolder(), {heldDatabase()});
        } catch (const data::DbError& e) {
            EXPECT_TRUE(e.hasCode(isc_already_opened));
            return e.message();
        }
        ADD_FAILURE() << "the database opened a second time";
        return QString();
    }

    QTemporaryDir data;
    QProcess holder;
};

// The Slovenian sentence first, then the engine's message on the next line.
void expectSaidFirst(const QString& text, const QString& before = QString()) {
    EXPECT_TRUE(text.startsWith(before + kSecondCopy + QLatin1Char('\n'))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\"lock\""))) << qPrintable(text);
}

TEST_F(SecondCopy, StartUpSaysThatAnotherCopyHasTheDatabaseOpen) {
    TdmMain dm;
    expectSaidFirst(startStore(dm));
}

TEST_F(SecondCopy, TheUpgradeLogAndTheSettingsWindowSayItTooAndTheDatabaseOpensOnceItIsFree) {
    TempCurrentDir dir;
    TdmMain dm;
    startStore(dm);
    {
        ModalAnswerer answerer; // closes the log window that stays open after a failure
        expectSaidFirst(NadgradiBazo(nullptr, dm, 0), QStringLiteral("Napaka pri nadgradnji verzije 0 \r\n"));
    }
    {
        ModalAnswerer answerer;
        TdmSync link(&dm);
        TfrmSettings window(dm, link);
        ASSERT_EQ(answerer.texts.size(), 1);
        expectSaidFirst(answerer.texts.first());
    }

    // Once the other copy has ended, the connection opens on demand.
    stopHolder();
    dm.qTemp.setSQL(QStringLiteral("SELECT 1 AS N FROM RDB$DATABASE"));
    dm.qTemp.open();
    EXPECT_EQ(dm.qTemp.fieldByName(QStringLiteral("N")).asInteger(), 1);
    dm.qTemp.close();
}

} // namespace
