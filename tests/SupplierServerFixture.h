#pragma once
// One supplier test server per suite, on its own thread on loopback with a small demo catalogue.
// Its control, counts and last call are reset before each test; after each test the server must
// see every connection closed.

#include "RemoteTestSupport.h"
#include "TestDb.h"

#include "platform/remote/Client.h"
#include "platform/remote/ServerThread.h"
#include "serverlink/q_enkripcija.h"
#include "testserver/SupplierDatabase.h"
#include "testserver/SupplierServer.h"

#include <gtest/gtest.h>

class SupplierServerTest : public testing::Test {
protected:
    static constexpr int kArticles = 40;
    static constexpr int kPartner = 17; // the first demo account

    static void SetUpTestSuite() {
        m_thread = new remote::ServerThread([] {
            return std::make_unique<testserver::SupplierServer>(
                data::engineLibraryPath(testdb::programFolder()), kArticles);
        });
    }
    static void TearDownTestSuite() {
        delete m_thread;
        m_thread = nullptr;
    }
    void SetUp() override {
        if (serving())
            server().reset();
    }
    void TearDown() override {
        if (!serving())
            return;
        EXPECT_TRUE(remotetest::eventually([] { return server().openConnections() == 0; }))
            << "the server still sees " << server().openConnections() << " open connection(s)";
    }

    // False in a suite that hides SetUpTestSuite to start no server.
    static bool serving() { return m_thread != nullptr; }
    static testserver::SupplierServer& server() {
        return *static_cast<testserver::SupplierServer*>(m_thread->server());
    }
    static quint16 port() { return m_thread->port(); }
    static void steer(const testserver::Control& control) { server().setControl(control); }

    static std::unique_ptr<remote::Connection> connect() {
        auto c = std::make_unique<remote::Connection>();
        c->params() << QStringLiteral("HostName=127.0.0.1") << QStringLiteral("Port=%1").arg(port());
        c->setConnected(true);
        return c;
    }
    // The demo account's user name and password as they travel.
    static QString user() {
        return ScrambleAndEncode(QString::fromUtf8(testserver::kDemoAccounts[0].user), ScrambleKey);
    }
    static QString password() {
        return ScrambleAndEncode(QString::fromUtf8(testserver::kDemoAccounts[0].password), ScrambleKey);
    }

    static inline remote::ServerThread* m_thread = nullptr;
};
