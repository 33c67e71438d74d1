#pragma once
// The supplier test server: offers the ten methods of TBrimoRemoteMethods over our wire, runs the
// remote query on its own database and answers the named server functions (orders it receives are
// kept there too; see OrderFunctions.h and ArticlePicture.h). Tests steer it through
// its control (an error raised inside a method, a result text, a dropped connection, a delay, a
// value of the wrong kind) and read what it saw (prepares, the last call, open connections).
// The control and what it saw are safe to use from any thread.

#include "platform/data/Connection.h"
#include "platform/remote/Server.h"
#include "testserver/OrderFunctions.h"
#include "testserver/Statements.h"

#include <QTemporaryDir>
#include <map>
#include <mutex>

namespace testserver {

// The command texts of the methods: "TBrimoRemoteMethods." and the method's name.
QString commandText(const char* method);

// Tests name only the members they set; every member has a default, so the others need none.
struct Control {
    // Every method raises an error with this message instead of running.
    std::optional<QString> raiseError{};
    // Rez is answered with this text, whatever the method set.
    std::optional<QString> rezText{};
    // Rez goes back as the client sent it.
    bool leaveRez = false;
    // The connection is closed instead of answering.
    bool dropConnection = false;
    // The answer comes after this many milliseconds.
    int delayMs = 0;
    // Every connection made after the control is set writes its bytes (greeting and prepare
    // answers included) one at a time, this many milliseconds apart.
    int trickleMs = 0;
    // Every connection made after the control is set closes once it has written this many bytes,
    // wherever in an answer that falls.
    std::optional<qint64> cutAfterBytes{};
    // The answered value at this ordinal is of another kind than the method declares.
    std::optional<int> wrongKindAt{};
    // Every named function answers the text "napačna oblika" with "OK" instead of running.
    bool answerWrongShape = false;
    // The year in which DBSYNCDATA numbers orders; the current year when unset.
    std::optional<int> orderYear{};
    // A remote query that asks for one of these article codes (between apostrophes) is answered
    // with an error that names the code instead of running.
    QStringList refusedArticles{};
    // DBSYNCDATA answers "OK" with an answer that numbers none of the orders, and keeps none.
    bool numberNoOrders = false;
    // DBGETIMAGE answers these bytes, as they are, instead of the article's picture.
    std::optional<QByteArray> pictureBytes{};
    // The real-price query of an article the catalogue lacks answers its rows, none, with "OK", as a
    // server that does not keep the contract would, instead of a result text.
    bool unknownArticleWithoutRows = false;
};

struct SeenCall {
    QString commandText;
    std::vector<remote::Value> values; // as the client sent them, by ordinal
};

class SupplierServer : public remote::Server {
public:
    // Makes its own database afresh, with a demo catalogue of `articles` articles, in dataFolder
    // (replacing the database an earlier run left there) or, when that is empty, in a temporary
    // folder removed with the server. The engine's client library is loaded from libraryPath.
    SupplierServer(const QString& libraryPath, int articles, const QString& dataFolder = {});
    ~SupplierServer() override;

    // Where its database is, to open another attachment to it in the same process.
    const data::ConnectionParams& databaseParams() const { return m_db.params(); }

    void setControl(const Control& control);
    Control control() const;

    // How many times each command text was prepared, over every connection.
    std::map<QString, int> prepareCounts() const;
    int executions() const;
    std::optional<SeenCall> lastCall() const;
    // Forgets the control, the counts, the last call, the order infos and the orders received.
    void reset();

    // DBGETNAROCILOINFO answers this info for this number and year (texts without surrounding
    // blanks), whether or not the server received such an order.
    void setOrderInfo(const QString& stevilka, const QString& leto, const OrderInfo& info);
    // The orders DBSYNCDATA kept, in the order received, read from the server's database.
    std::vector<ReceivedOrder> receivedOrders() const;

protected:
    std::optional<std::vector<remote::ParamInfo>> describe(const QString& commandText) override;
    void prepared(const QString& commandText) override;
    void invoke(remote::Call& call) override;

private:
    // The partner's account matches the scrambled user name and password.
    bool authenticated(qint32 partner, const QString& user, const QString& password);
    void PrenesiDataSet(std::vector<remote::Value>& v);
    void ExecuteFunc(std::vector<remote::Value>& v);
    var::Variant partnerInfo(const var::Variant& params, QString& rez);

    QTemporaryDir m_temporary;
    data::Connection m_db;
    Statements m_statements{m_db};
    mutable std::mutex m_mutex;
    Control m_control;
    std::map<QString, int> m_prepares;
    int m_executions = 0;
    std::optional<SeenCall> m_last;
    OrderInfos m_orderInfos;
    bool m_ordersKept = false;
};

} // namespace testserver
