#pragma once
// A script of named sub-scripts run on a connection. The first sub-script is the root; a
// sub-script's statements are separated by ";" (a trigger or procedure body stays whole), and it
// may call other sub-scripts by name after its own statements.

#include "platform/data/Connection.h"

#include <QStringList>
#include <vector>

namespace data {

struct SubScript {
    QString name;
    QString sql;       // its own statements, run first
    QStringList calls; // sub-scripts run after them, in this order
};

class Script {
public:
    explicit Script(Connection& connection, std::vector<SubScript> subScripts = {})
        : subScripts(std::move(subScripts)), m_connection(connection) {}

    std::vector<SubScript> subScripts;

    // Reads every statement the root reaches, in the order they would run, and runs nothing.
    // Throws DbError for a script without a root, a call of a sub-script that does not exist, or
    // a sub-script that calls itself again.
    QStringList validate() const;

    // Validates the whole script, then runs its statements in order, each committed by itself.
    // A statement that only drops objects and fails because an object does not exist is passed
    // over. Any other failure stops the script there with the engine's DbError; the statements
    // before it stay done.
    void execute();

private:
    Connection& m_connection;
};

// True when statement only drops (DROP ..., or ALTER TABLE t DROP ... with nothing but drops)
// and error says that the object to drop does not exist.
bool isDropOfMissingObject(const QString& statement, const DbError& error);

} // namespace data
