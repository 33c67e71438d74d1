/*
 * Implements the proxy. Each public method fetches its lazily made command, fills the parameters
 * by ordinal in the server method's order, executes, and then reads the out values from their
 * ordinals. own() decides, by FInstanceOwner, whether an object handed in is freed or adopted by
 * the proxy or stays the caller's. setAccount fills ordinals 0 to 2 for every method that names an
 * account. accountTextVariantCall covers the shared seven-parameter shape of ShraniDataSetVariant
 * and ExecuteFunc.
 */
#include "serverlink/uDSClasses.h"

// The one-argument form always makes an owning proxy.
TBrimoRemoteMethodsClient::TBrimoRemoteMethodsClient(remote::Connection* ADBXConnection)
    : TBrimoRemoteMethodsClient(ADBXConnection, true) {}

TBrimoRemoteMethodsClient::TBrimoRemoteMethodsClient(remote::Connection* ADBXConnection, bool AInstanceOwner)
    : FDBXConnection(ADBXConnection), FInstanceOwner(AInstanceOwner) {
    // Checked here so that command() can use the connection without a test.
    if (!FDBXConnection)
        throw remote::RemoteError(QStringLiteral("Posrednik strežniških metod potrebuje povezavo."));
}

TBrimoRemoteMethodsClient::~TBrimoRemoteMethodsClient() {
    // In field order; each field is cleared before its command goes.
    for (auto* field : {&FDataModuleDestroyCommand, &FDataModuleCreateCommand,
                        &FmemSyncGlavaCalcFieldsCommand, &FmemSyncPostavkaCalcFieldsCommand,
                        &FPrenesiDataSetCommand, &FShraniDataSetCommand, &FShraniDataSetVariantCommand,
                        &FDobiNaslednjoSifroCommand, &FOdpriLocalPovezavoCommand, &FExecuteFuncCommand}) {
        // Moving each field into a local frees its command at the end of the iteration, with the
        // field already null.
        std::unique_ptr<remote::Command> command = std::move(*field);
    }
}

remote::Command& TBrimoRemoteMethodsClient::command(std::unique_ptr<remote::Command>& field,
                                                    const char* method) {
    // The new command is stored only after prepare succeeds. If creating, naming or preparing
    // throws, it is freed and the field stays empty, so the next call tries again.
    if (!field) {
        auto c = FDBXConnection->createCommand();
        // Example: method "ExecuteFunc" gives the text "TBrimoRemoteMethods.ExecuteFunc".
        c->setText(QStringLiteral("TBrimoRemoteMethods.") + QLatin1String(method));
        c->prepare();
        field = std::move(c);
    }
    return *field;
}

template <class T> std::unique_ptr<T> TBrimoRemoteMethodsClient::own(T* object) const {
    // A null object gives an empty pointer either way. With FInstanceOwner false the pointer is
    // empty, so nothing the caller passed is ever freed.
    return std::unique_ptr<T>(FInstanceOwner ? object : nullptr);
}

void TBrimoRemoteMethodsClient::setObject(remote::Parameter& p, remote::Marshallable* object) {
    // Freed once marshalled when the proxy owns it, also when marshalling fails.
    const auto owned = own(object);
    // owned frees the object when this function leaves, including when toJson throws.
    if (object)
        p.setJson(object->toJson());
    else
        p.setNull();
}

void TBrimoRemoteMethodsClient::setDataSet(std::unique_ptr<remote::Command>& field, const char* method,
                                           data::MemTable* DataSet) {
    // Taken before the command is fetched, so when command() or setTable throws, an owned dataset
    // is freed here.
    auto owned = own(DataSet);
    remote::Command& c = command(field, method);
    // A null DataSet sends the bytes of an empty MemTable.
    c.parameter(0).setTable(DataSet ? DataSet->data().bytes() : data::MemTable().data().bytes());
    c.parameter(0).adopt(std::move(owned));
    c.executeUpdate();
}

void TBrimoRemoteMethodsClient::sendObject(std::unique_ptr<remote::Command>& field, const char* method,
                                           remote::Marshallable* Sender) {
    auto owned = own(Sender);
    remote::Command& c = command(field, method);
    // Releasing hands the object to setObject, whose own() takes it again. An owned Sender is
    // therefore freed inside setObject, before executeUpdate. If command() throws first, owned
    // frees it here.
    setObject(c.parameter(0), owned ? owned.release() : Sender);
    c.executeUpdate();
}

void TBrimoRemoteMethodsClient::setAccount(remote::Command& c, int APartnerSifra, const QString& AUser,
                                           const QString& APassword) {
    c.parameter(0).setInt32(APartnerSifra);
    c.parameter(1).setWideString(AUser);
    c.parameter(2).setWideString(APassword);
}

remote::Command& TBrimoRemoteMethodsClient::accountTextVariantCall(
    std::unique_ptr<remote::Command>& field, const char* method, int APartnerSifra, const QString& AUser,
    const QString& APassword, const QString& text, const var::Variant& value, QString& Rez, const QString& ASession) {
    // Rez is sent as ordinal 5's in value and overwritten only after executeUpdate returns; when
    // it throws, Rez keeps what the caller passed.
    remote::Command& c = command(field, method);
    setAccount(c, APartnerSifra, AUser, APassword);
    c.parameter(3).setWideString(text);
    c.parameter(4).setVariant(value);
    c.parameter(5).setWideString(Rez);
    c.parameter(6).setWideString(ASession);
    c.executeUpdate();
    Rez = c.parameter(5).getWideString();
    return c;
}

void TBrimoRemoteMethodsClient::DataModuleDestroy(remote::Marshallable* Sender) {
    sendObject(FDataModuleDestroyCommand, "DataModuleDestroy", Sender);
}

void TBrimoRemoteMethodsClient::DataModuleCreate(remote::Marshallable* Sender) {
    sendObject(FDataModuleCreateCommand, "DataModuleCreate", Sender);
}

void TBrimoRemoteMethodsClient::memSyncGlavaCalcFields(data::MemTable* DataSet) {
    setDataSet(FmemSyncGlavaCalcFieldsCommand, "memSyncGlavaCalcFields", DataSet);
}

void TBrimoRemoteMethodsClient::memSyncPostavkaCalcFields(data::MemTable* DataSet) {
    setDataSet(FmemSyncPostavkaCalcFieldsCommand, "memSyncPostavkaCalcFields", DataSet);
}

void TBrimoRemoteMethodsClient::PrenesiDataSet(int APartnerSifra, const QString& AUser,
                                               const QString& APassword, const QString& SQLTekst,
                                               var::Variant& PodatkiData, QString& Rez,
                                               const QString& ASession, bool NoErrorPost,
                                               bool RetainServerOrder) {
    // Ordinals 0 to 8 are all inputs. PodatkiData and Rez double as out values and are read back
    // in that order.
    remote::Command& c = command(FPrenesiDataSetCommand, "PrenesiDataSet");
    setAccount(c, APartnerSifra, AUser, APassword);
    c.parameter(3).setWideString(SQLTekst);
    c.parameter(4).setVariant(PodatkiData);
    c.parameter(5).setWideString(Rez);
    c.parameter(6).setWideString(ASession);
    c.parameter(7).setBoolean(NoErrorPost);
    c.parameter(8).setBoolean(RetainServerOrder);
    c.executeUpdate();
    const var::Variant packet = c.parameter(4).getVariant();
    PodatkiData = packet;
    Rez = c.parameter(5).getWideString();
}

void TBrimoRemoteMethodsClient::ShraniDataSet(int APartnerSifra, const QString& AUser,
                                              const QString& APassword, const QString& imetabele,
                                              io::MemoryStream* PodatkiData, QString& Rez,
                                              const QString& ASession) {
    // From here on the command owns the stream, whatever happens.
    auto owned = own(PodatkiData);
    remote::Command& c = command(FShraniDataSetCommand, "ShraniDataSet");
    setAccount(c, APartnerSifra, AUser, APassword);
    c.parameter(3).setWideString(imetabele);
    // A null stream sends an empty MemoryStream. The content is set before adopt gives ownership
    // to parameter 4.
    c.parameter(4).setStream(PodatkiData ? *PodatkiData : io::MemoryStream());
    c.parameter(4).adopt(std::move(owned));
    c.parameter(5).setWideString(Rez);
    c.parameter(6).setWideString(ASession);
    c.executeUpdate();
    Rez = c.parameter(5).getWideString();
}

void TBrimoRemoteMethodsClient::ShraniDataSetVariant(int APartnerSifra, const QString& AUser,
                                                     const QString& APassword, const QString& imetabele,
                                                     const var::Variant& PodatkiData, QString& Rez,
                                                     const QString& ASession) {
    accountTextVariantCall(FShraniDataSetVariantCommand, "ShraniDataSetVariant", APartnerSifra, AUser, APassword,
                           imetabele, PodatkiData, Rez, ASession);
}

int TBrimoRemoteMethodsClient::DobiNaslednjoSifro(int APartnerSifra, const QString& AUser,
                                                  const QString& APassword, int Sifriranje_od,
                                                  int Sifriranje_do, int Leto, QString& Rez,
                                                  const QString& ASession) {
    remote::Command& c = command(FDobiNaslednjoSifroCommand, "DobiNaslednjoSifro");
    setAccount(c, APartnerSifra, AUser, APassword);
    c.parameter(3).setInt32(Sifriranje_od);
    c.parameter(4).setInt32(Sifriranje_do);
    c.parameter(5).setInt32(Leto);
    c.parameter(6).setWideString(Rez);
    c.parameter(7).setWideString(ASession);
    c.executeUpdate();
    Rez = c.parameter(6).getWideString();
    // The result sits after the eight inputs, at ordinal 8; Rez comes back through ordinal 6.
    return c.parameter(8).getInt32();
}

QString TBrimoRemoteMethodsClient::OdpriLocalPovezavo(remote::Marshallable*& AConn, int APartnerSifra,
                                                      const QString& AUser, const QString& APass,
                                                      bool ADialect3, bool AFlag) {
    auto owned = own(AConn);
    remote::Command& c = command(FOdpriLocalPovezavoCommand, "OdpriLocalPovezavo");
    // As in sendObject, an owned AConn is freed once marshalled, before the call.
    setObject(c.parameter(0), owned ? owned.release() : AConn);
    c.parameter(1).setInt32(APartnerSifra);
    c.parameter(2).setWideString(AUser);
    c.parameter(3).setWideString(APass);
    c.parameter(4).setBoolean(ADialect3);
    c.parameter(5).setBoolean(AFlag);
    c.executeUpdate();
    // AConn becomes null or the received object. When owned, the command frees that object through
    // freeOnExecute. Otherwise it is released to the caller, who must free it.
    if (c.parameter(0).isNull()) {
        AConn = nullptr;
    } else {
        auto received = std::make_unique<remote::JsonObject>(c.parameter(0).getJson());
        AConn = received.get();
        if (FInstanceOwner)
            c.freeOnExecute(std::move(received));
        else
            received.release();
    }
    // The result follows the six inputs, at ordinal 6.
    return c.parameter(6).getWideString();
}

var::Variant TBrimoRemoteMethodsClient::ExecuteFunc(int APartnerSifra, const QString& AUser,
                                                    const QString& APassword, const QString& AFunc,
                                                    const var::Variant& AParams, QString& Rez,
                                                    const QString& ASession) {
    // The result follows the seven parameters the helper fills, at ordinal 7; it is read after the
    // helper has read back Rez.
    return accountTextVariantCall(FExecuteFuncCommand, "ExecuteFunc", APartnerSifra, AUser, APassword, AFunc,
                                  AParams, Rez, ASession)
        .parameter(7)
        .getVariant();
}
