#pragma once
// The client proxy of the supplier server's remote method class TBrimoRemoteMethods: one method
// per remote method, each turning its call into one server-method command on an open connection.
// A method's command is made and prepared at its first call on this instance and reused by later
// calls of the same method. The proxy sends every value as its caller hands it over, reads back
// the in/out values and the return value in a fixed order, and catches nothing: an error of the
// connection or of the server reaches the caller, and then nothing is read back.
//
// Ownership with FInstanceOwner true (every proxy the server link makes): an object passed as
// Sender or AConn is freed by the proxy once marshalled, before the call; a dataset passed as
// DataSet and a stream passed to ShraniDataSet belong to the command from then on, and the caller
// must not free them; an object received in AConn belongs to the command and lives until that
// method's next call or the proxy's end. With FInstanceOwner false all of them stay the caller's.

#include "platform/data/MemTable.h"
#include "platform/remote/Client.h"
#include "platform/remote/Marshal.h"

class TBrimoRemoteMethodsClient {
public:
    // On an open connection, which the proxy neither closes nor frees; RemoteError for none.
    explicit TBrimoRemoteMethodsClient(remote::Connection* ADBXConnection);
    TBrimoRemoteMethodsClient(remote::Connection* ADBXConnection, bool AInstanceOwner);
    // Frees the commands; does not need the connection, which may already be gone.
    ~TBrimoRemoteMethodsClient();
    TBrimoRemoteMethodsClient(const TBrimoRemoteMethodsClient&) = delete;
    TBrimoRemoteMethodsClient& operator=(const TBrimoRemoteMethodsClient&) = delete;

    void DataModuleDestroy(remote::Marshallable* Sender);
    void DataModuleCreate(remote::Marshallable* Sender);
    void memSyncGlavaCalcFields(data::MemTable* DataSet);
    void memSyncPostavkaCalcFields(data::MemTable* DataSet);
    // The remote query. Reads back PodatkiData, then Rez.
    void PrenesiDataSet(int APartnerSifra, const QString& AUser, const QString& APassword,
                        const QString& SQLTekst, var::Variant& PodatkiData, QString& Rez,
                        const QString& ASession, bool NoErrorPost, bool RetainServerOrder);
    void ShraniDataSet(int APartnerSifra, const QString& AUser, const QString& APassword,
                       const QString& imetabele, io::MemoryStream* PodatkiData, QString& Rez,
                       const QString& ASession);
    void ShraniDataSetVariant(int APartnerSifra, const QString& AUser, const QString& APassword,
                              const QString& imetabele, const var::Variant& PodatkiData, QString& Rez,
                              const QString& ASession);
    // Reads back Rez, then the result.
    int DobiNaslednjoSifro(int APartnerSifra, const QString& AUser, const QString& APassword,
                           int Sifriranje_od, int Sifriranje_do, int Leto, QString& Rez,
                           const QString& ASession);
    // Reads back AConn, then the result.
    QString OdpriLocalPovezavo(remote::Marshallable*& AConn, int APartnerSifra, const QString& AUser,
                               const QString& APass, bool ADialect3, bool AFlag);
    // A named server function. Reads back Rez, then the result.
    var::Variant ExecuteFunc(int APartnerSifra, const QString& AUser, const QString& APassword,
                             const QString& AFunc, const var::Variant& AParams, QString& Rez,
                             const QString& ASession);

private:
    // The method's command: made and prepared at the first call, stored only once prepared.
    remote::Command& command(std::unique_ptr<remote::Command>& field, const char* method);
    // What the proxy takes over from its caller: the object when FInstanceOwner is true, else none.
    template <class T> std::unique_ptr<T> own(T* object) const;
    // Sets an object as JSON, or null for none; frees it once marshalled when the proxy owns it.
    void setObject(remote::Parameter& p, remote::Marshallable* object);
    // Ordinals 0 to 2 of the methods that name the account: partner code, user name, password.
    static void setAccount(remote::Command& c, int APartnerSifra, const QString& AUser,
                           const QString& APassword);
    // A call whose parameters after the account are a text, a variant, Rez (in/out) and the
    // session. Reads back Rez; returns the command for what the method reads after it.
    remote::Command& accountTextVariantCall(std::unique_ptr<remote::Command>& field, const char* method,
                                            int APartnerSifra, const QString& AUser, const QString& APassword,
                                            const QString& text, const var::Variant& value, QString& Rez,
                                            const QString& ASession);
    // A call whose one parameter is an object, or a dataset.
    void sendObject(std::unique_ptr<remote::Command>& field, const char* method,
                    remote::Marshallable* Sender);
    void setDataSet(std::unique_ptr<remote::Command>& field, const char* method, data::MemTable* DataSet);

    remote::Connection* FDBXConnection;
    bool FInstanceOwner;
    std::unique_ptr<remote::Command> FDataModuleDestroyCommand;
    std::unique_ptr<remote::Command> FDataModuleCreateCommand;
    std::unique_ptr<remote::Command> FmemSyncGlavaCalcFieldsCommand;
    std::unique_ptr<remote::Command> FmemSyncPostavkaCalcFieldsCommand;
    std::unique_ptr<remote::Command> FPrenesiDataSetCommand;
    std::unique_ptr<remote::Command> FShraniDataSetCommand;
    std::unique_ptr<remote::Command> FShraniDataSetVariantCommand;
    std::unique_ptr<remote::Command> FDobiNaslednjoSifroCommand;
    std::unique_ptr<remote::Command> FOdpriLocalPovezavoCommand;
    std::unique_ptr<remote::Command> FExecuteFuncCommand;
};
